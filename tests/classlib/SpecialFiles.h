#pragma once
// Files that are no regular files, for the tests of every reader, and a guard that keeps a
// reader that would block on a FIFO or read an endless device from hanging the suite or
// exhausting the machine's memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace quillmark::test {

struct SpecialFile {
    const char *kind;
    std::string path;
};

// In `dir`: a FIFO, a symbolic link to /dev/zero, a directory, /dev/null itself and a sparse
// regular file of `largeSize` bytes (no disk used), all under names ending in `suffix`.
inline std::vector<SpecialFile> MakeSpecialFiles(const std::string &dir, size_t largeSize,
                                                 const std::string &suffix = ".xml")
{
    namespace fs = std::filesystem;
    std::vector<SpecialFile> files = {
        {"FIFO", dir + "/fifo" + suffix},
        {"link to /dev/zero", dir + "/zero" + suffix},
        {"directory", dir + "/folder" + suffix},
        {"too large", dir + "/large" + suffix},
        {"/dev/null", "/dev/null"},
    };
    EXPECT_EQ(::mkfifo(files[0].path.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", files[1].path);
    fs::create_directory(files[2].path);
    {
        std::ofstream create(files[3].path);
    }
    fs::resize_file(files[3].path, largeSize);
    return files;
}

// While it lives, a watch thread ends a hang: once `seconds` have passed it opens every FIFO
// of `fifos` for writing and closes it at once, which lets a reader blocked in open() go on to
// an empty file (and marks the guard as fired). It ends the process when the resident memory
// grows by more than 1 GiB, which a reader of an endless device does in a second.
class HangGuard {
public:
    explicit HangGuard(std::vector<std::string> fifos, int seconds = 5)
        : fifos_(std::move(fifos)), seconds_(seconds), baseline_(ResidentBytes()),
          thread_([this] { Watch(); })
    {
    }
    ~HangGuard()
    {
        done_ = true;
        thread_.join();
    }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

    bool Fired() const { return fired_; }

private:
    static long long ResidentBytes()
    {
        long long pages = 0, resident = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(f);
        }
        return resident * ::sysconf(_SC_PAGESIZE);
    }

    void Watch()
    {
        const auto start = std::chrono::steady_clock::now();
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (ResidentBytes() - baseline_ > (1LL << 30)) {
                std::fprintf(stderr, "HangGuard: a reader grew the memory by more than 1 GiB\n");
                std::_Exit(3);
            }
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds_))
                continue;
            for (const std::string &fifo : fifos_) {
                // Opens only when a reader has the FIFO open (or is blocked opening it).
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    fired_ = true;
                    ::close(fd);
                }
            }
        }
    }

    std::vector<std::string> fifos_;
    int seconds_;
    long long baseline_;
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

} // namespace quillmark::test
