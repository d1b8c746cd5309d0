#pragma once
#include <string>

namespace quillmark::test {

// Absolute path of a file in the source tree ("tests/fixtures/x.xml").
std::string SourcePath(const std::string &relative);
// A fresh, empty directory below the build tree for one test.
std::string ScratchDir(const std::string &name);
// Reads a whole file; throws std::runtime_error when it cannot.
std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &bytes);
// Runs a command through the shell and returns its standard output and exit code.
struct CommandResult { int exitCode; std::string output; };
CommandResult RunCommand(const std::string &command);

} // namespace quillmark::test
