/*
 * Tests, reads and prepares files through POSIX and std::filesystem calls, and takes path strings
 * apart. The functions that touch the disk convert the GBK name with toUtf8 first and report
 * failure through their result. The name functions work on the text alone and share NameStart and
 * ExtStart, so they agree on where a name and its extension begin.
 */
#include "classlib/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "classlib/Gbk.h"

namespace quillmark::classlib {

namespace {

// "/", "." are below 0x40, so they never occur as the trail byte of a GBK character and a byte
// search finds only real separators.
size_t NameStart(const std::string &fileName)
{
    // Without a slash the whole text is the name; "dir/a.txt" gives 4.
    const size_t slash = fileName.rfind(PathDelim);
    return slash == std::string::npos ? 0 : slash + 1;
}

size_t ExtStart(const std::string &fileName)
{
    // A dot before the name belongs to a directory: in "a.b/c" the dot is at 1 and the name at 4,
    // so there is no extension. A name such as ".ini" is all extension.
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos || dot < NameStart(fileName) ? std::string::npos : dot;
}

} // namespace

bool FileExists(const std::string &fileName)
{
    struct stat st {};
    // stat follows symbolic links, so a dangling link counts as missing. A FIFO or device counts
    // as existing here, although ReadRegularFile refuses it.
    return !fileName.empty() && ::stat(toUtf8(fileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool ReadRegularFile(const std::string &fileName, size_t maxSize, std::string &bytes,
                     std::string &error)
{
    bytes.clear();
    if (fileName.empty()) {
        error = "no file name";
        return false;
    }
    const std::string path = toUtf8(fileName);
    // Drops anything read so far, so a failed call leaves bytes empty, never partly filled.
    auto fail = [&](const std::string &why) {
        bytes.clear();
        error = why;
        return false;
    };
    auto tooLarge = [&] { return fail("larger than " + std::to_string(maxSize) + " bytes"); };
    // Checked before opening: opening a FIFO blocks, opening a device can act on it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return fail(fromUtf8(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return fail("not a regular file");
    if (static_cast<unsigned long long>(st.st_size) > maxSize)
        return tooLarge();
    // O_NONBLOCK: should the name have become a FIFO since, open still returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(fromUtf8(std::strerror(errno)));
    struct stat opened {};
    // Asks the open descriptor, not the name, because the name may point to something else by now.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    // A file may grow while it is read, and some report no size at all: the limit counts
    // what is read, not what fstat said.
    bytes.reserve(static_cast<size_t>(opened.st_size) < maxSize ? static_cast<size_t>(opened.st_size)
                                                                : maxSize);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data came; try again.
            if (errno == EINTR)
                continue;
            // Taken before close, which may change errno.
            const std::string why = fromUtf8(std::strerror(errno));
            ::close(fd);
            return fail(why);
        }
        if (n == 0)
            break;
        // Tested before appending, so bytes never grows past the limit; a file of exactly maxSize
        // bytes is accepted.
        if (bytes.size() + static_cast<size_t>(n) > maxSize) {
            ::close(fd);
            return tooLarge();
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    error.clear();
    return true;
}

bool DirectoryExists(const std::string &directory)
{
    struct stat st {};
    return !directory.empty() && ::stat(toUtf8(directory).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ClearReadOnly(const std::string &fileName)
{
    if (fileName.empty())
        return false;
    const std::string path = toUtf8(fileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // Already writable for the owner, so the mode is left alone.
    if (st.st_mode & S_IWUSR)
        return true;
    // The mask drops the file type bits and keeps the other permissions: 0444 becomes 0644.
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool ForceDirectories(const std::string &directory)
{
    if (directory.empty())
        return false;
    const std::filesystem::path path(toUtf8(directory));
    std::error_code ec;
    // The error code form avoids an exception for file system errors. Its outcome is not used,
    // since the test below decides: a directory that was already there is a success too.
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

std::string ExtractFileName(const std::string &fileName)
{
    return fileName.substr(NameStart(fileName));
}

std::string ExtractFilePath(const std::string &fileName)
{
    return fileName.substr(0, NameStart(fileName));
}

std::string ExtractFileExt(const std::string &fileName)
{
    const size_t dot = ExtStart(fileName);
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string ChangeFileExt(const std::string &fileName, const std::string &extension)
{
    const size_t dot = ExtStart(fileName);
    // "a/b.txt" with ".ini" gives "a/b.ini", and "a/b" gives "a/b.ini" as well.
    return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + extension;
}

std::string IncludeTrailingPathDelimiter(const std::string &path)
{
    if (path.empty() || path.back() == PathDelim)
        return path;
    return path + PathDelim;
}

} // namespace quillmark::classlib
