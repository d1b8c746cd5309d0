/*
 * Locates files through two directory macros, reads and writes them as raw bytes, and runs shell
 * commands; a failed open throws, while a failed command shows in its result.
 */
#include "TestEnv.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace quillmark::test {

std::string SourcePath(const std::string &relative)
{
    return std::string(QM_SOURCE_DIR) + "/" + relative;
}

std::string ScratchDir(const std::string &name)
{
    std::filesystem::path dir = std::filesystem::path(QM_BINARY_DIR) / "test-scratch" / name;
    // Deletes what an earlier call left, so tests sharing a name would wipe each other's files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    out << bytes;
}

CommandResult RunCommand(const std::string &command)
{
    CommandResult result{-1, {}};
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    // Appending by count keeps zero bytes in the output.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = pclose(pipe);
    // A shell that exits with 3 yields 3; one killed by a signal yields -1, as when popen fails.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace quillmark::test
