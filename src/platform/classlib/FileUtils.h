#pragma once
// The class library's file helpers. Paths are GBK text (as everything in the library) and reach
// the file system as UTF-8. Only "/" separates directories.
#include <cstddef>
#include <string>

namespace quillmark::classlib {

constexpr char PathDelim = '/';

// The most the library reads of each kind of file; no real file of its kind comes near
// (docs/decisions.md says why).
constexpr size_t MaxTemplateFileSize = size_t{256} << 20;
constexpr size_t MaxConfigFileSize = size_t{64} << 20;
constexpr size_t MaxSetupFileSize = size_t{16} << 20;
constexpr size_t MaxIniFileSize = size_t{1} << 20;
constexpr size_t MaxPictureFileSize = size_t{256} << 20;

// Reads the whole of a regular file (symbolic links followed) of at most maxSize bytes into
// `bytes`. Anything else (a missing file, a directory, a FIFO, device or socket, a larger file,
// a read error) gives false with the reason in `error`. Never blocks: a FIFO or device is not
// opened for reading, and the file opened is checked again before anything is read.
bool ReadRegularFile(const std::string &fileName, size_t maxSize, std::string &bytes,
                     std::string &error);

// True for an existing file (not a directory).
bool FileExists(const std::string &fileName);
bool DirectoryExists(const std::string &directory);
// Adds the owner's write permission; false when the file is missing or cannot be changed.
bool ClearReadOnly(const std::string &fileName);
// Creates the directory and every missing parent; true when it exists afterwards.
// An empty path gives false.
bool ForceDirectories(const std::string &directory);

// "dir/sub/name.ext" -> "name.ext"
std::string ExtractFileName(const std::string &fileName);
// "dir/sub/name.ext" -> "dir/sub/" (with the final "/"; empty without a directory)
std::string ExtractFilePath(const std::string &fileName);
// "dir/name.ext" -> ".ext"; empty when the name has no "."
std::string ExtractFileExt(const std::string &fileName);
// Replaces the extension (from the last "." of the name) or appends one; `extension` carries
// its dot (".ini"). An empty extension removes it.
std::string ChangeFileExt(const std::string &fileName, const std::string &extension);
// Appends "/" unless the path already ends with one (an empty path stays empty).
std::string IncludeTrailingPathDelimiter(const std::string &path);

} // namespace quillmark::classlib
