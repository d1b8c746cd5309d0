#pragma once
// The class library's ini file, read only: "[Section]" lines and "Key=Value" lines below them.
// The file is GBK text and is read afresh by every call, so a missing file, section or key simply
// gives the default. Sections and keys are compared without regard to ASCII case; the first
// section and the first key of a name count. Keys and values are trimmed, a value in matching
// quotes loses them, and lines starting with ";" are comments.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::classlib {

class TIniFile {
public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string &FileName() const { return fileName_; }

    std::string ReadString(const std::string &section, const std::string &key, const std::string &defaultValue) const;
    // The value as an integer (decimal, or hexadecimal with "$" / "0x"); the default when the
    // key is missing or its value is not a whole 32-bit number.
    int32_t ReadInteger(const std::string &section, const std::string &key, int32_t defaultValue) const;
    // As the class library has it: ReadInteger(section, key, default ? 1 : 0) != 0, so "1" is
    // true, "0" false and a text such as "yes" gives the default.
    bool ReadBool(const std::string &section, const std::string &key, bool defaultValue) const;

    bool SectionExists(const std::string &section) const;
    bool ValueExists(const std::string &section, const std::string &key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string &section) const;   // its keys

private:
    std::optional<std::string> Find(const std::string &section, const std::string &key) const;

    std::string fileName_;
};

} // namespace quillmark::classlib
