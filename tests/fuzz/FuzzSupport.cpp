/*
 * Keeps one scratch folder per process and reads and writes files for the entry points, ending in
 * Fail when that goes wrong. Dir() holds the folder's path, and empty means there is none:
 * ScratchDir fills it, RemoveScratchDir empties it. Setup starts the application before creating
 * the folder.
 */
#include "FuzzSupport.h"

#include "FuzzEnvironment.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace quillmark::fuzz {

namespace {

std::string &Dir()
{
    static std::string dir;
    return dir;
}

} // namespace

void RemoveScratchDir()
{
    if (!Dir().empty()) {
        std::error_code ec;
        std::filesystem::remove_all(Dir(), ec);
        Dir().clear();
    }
}

void Setup()
{
    StartApplication();
    ScratchDir();
}

const std::string &ScratchDir()
{
    if (Dir().empty()) {
        const char *tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillmark-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            Fail("setup", "cannot create a scratch folder under " + pattern);
        Dir() = pattern + "/";
        // The string in Dir() was constructed before this registration, so at exit the handler
        // runs before the string is destroyed.
        std::atexit(RemoveScratchDir);
    }
    return Dir();
}

void WriteBytes(const std::string &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write error shows in the test below.
    out.close();
    if (!out)
        Fail("setup", "cannot write " + path);
}

std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("setup", "cannot read " + path);
    std::ostringstream s;
    // An empty file sets failbit on s, not on in, and str() still returns an empty string.
    s << in.rdbuf();
    return s.str();
}

void RemoveFile(const std::string &path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

void Fail(const char *target, const std::string &what)
{
    std::fprintf(stderr, "[fuzz %s] check failed: %s\n", target, what.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace quillmark::fuzz
