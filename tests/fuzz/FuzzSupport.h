#pragma once
// What every fuzz entry point shares: the process set-up a host would have (a QApplication,
// offscreen, the project's fonts, no reachable print server), one private scratch folder per
// process, and the check that turns a broken promise into abort() so the fuzzer reports it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark::fuzz {

// Runs once per process; safe to call at the top of every input.
void Setup();
// The process's scratch folder (created on first use, removed at exit), with a final "/".
const std::string &ScratchDir();
void RemoveScratchDir();

// Writes the bytes to a file (replacing it); aborts when it cannot.
void WriteBytes(const std::string &path, std::string_view bytes);
// The whole file; aborts when it cannot be read.
std::string ReadBytes(const std::string &path);
void RemoveFile(const std::string &path);

// Prints the broken promise and aborts.
[[noreturn]] void Fail(const char *target, const std::string &what);
inline void Check(bool ok, const char *target, const std::string &what)
{
    if (!ok)
        Fail(target, what);
}

inline std::string_view AsText(const uint8_t *data, size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

} // namespace quillmark::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
