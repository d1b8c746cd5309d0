// Runs every file named on the command line (a folder: each file in it, in name order) once
// through the entry point. Regression runs over the kept corpus, no mutation. An argument that
// holds no file at all fails, so an emptied corpus never passes by running nothing.
#include "FuzzSupport.h"

#include "FuzzEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    // The driver owns the application, as a host does (the AFL++ build has one already).
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance()) {
        quillmark::fuzz::SetEnvironment();
        app = std::make_unique<QApplication>(argc, argv);
    }
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<fs::path> files;
        if (fs::is_directory(argv[i])) {
            for (const auto &entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file() && entry.path().filename() != "README")
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else if (fs::is_regular_file(argv[i])) {
            files.push_back(argv[i]);
        }
        if (files.empty()) {
            std::fprintf(stderr, "%s: no input in %s\n", argv[0], argv[i]);
            return 1;
        }
        for (const fs::path &file : files) {
            if (files.size() > 1)
                std::fprintf(stderr, "%s\n", file.c_str());
            const std::string bytes = quillmark::fuzz::ReadBytes(file.string());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
            ++runs;
        }
    }
    std::fprintf(stderr, "%d inputs ran\n", runs);
    if (std::getenv("__AFL_SHM_ID")) {
        // Under afl-fuzz every input is a fork of its own: skip the application's tear-down.
        quillmark::fuzz::RemoveScratchDir();
        std::fflush(nullptr);
        _exit(0);
    }
    return 0;
}
