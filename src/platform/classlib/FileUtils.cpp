#include "classlib/FileUtils.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "classlib/Gbk.h"

namespace quillmark::classlib {

namespace {

// "/", "." are below 0x40, so they never occur as the trail byte of a GBK character and a byte
// search finds only real separators.
size_t NameStart(const std::string &fileName)
{
    const size_t slash = fileName.rfind(PathDelim);
    return slash == std::string::npos ? 0 : slash + 1;
}

size_t ExtStart(const std::string &fileName)
{
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos || dot < NameStart(fileName) ? std::string::npos : dot;
}

} // namespace

bool FileExists(const std::string &fileName)
{
    struct stat st {};
    return !fileName.empty() && ::stat(toUtf8(fileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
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
    if (st.st_mode & S_IWUSR)
        return true;
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool ForceDirectories(const std::string &directory)
{
    if (directory.empty())
        return false;
    const std::filesystem::path path(toUtf8(directory));
    std::error_code ec;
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
    return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + extension;
}

std::string IncludeTrailingPathDelimiter(const std::string &path)
{
    if (path.empty() || path.back() == PathDelim)
        return path;
    return path + PathDelim;
}

} // namespace quillmark::classlib
