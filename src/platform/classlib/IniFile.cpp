/*
 * Answers queries on an INI file by section and key. Each query has Parse read the file again into
 * a flat list in file order, then walks that list; nothing is cached, so a change on disk shows at
 * the next call. Names are compared with SameText, which ignores ASCII case. An unreadable file
 * gives an empty list, so the readers fall back to their defaults.
 */
#include "classlib/IniFile.h"

#include "classlib/FileUtils.h"
#include "classlib/Gbk.h"
#include "classlib/NumberText.h"

namespace quillmark::classlib {

namespace {

// An entry carries no section name: it belongs to the nearest Section line before it, so the order
// of the list must be kept.
struct TIniLine {
    enum Kind { Section, Entry } kind;
    std::string name;    // section name or key
    std::string value;
};

std::vector<TIniLine> Parse(const std::string &fileName)
{
    std::vector<TIniLine> lines;
    // What cannot be read as a regular file reads as a missing one: the defaults.
    std::string text, error;
    if (!ReadRegularFile(fileName, MaxIniFileSize, text, error))
        return lines;
    // A UTF-8 byte order mark would hide the "[" of a header on the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);

    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        // CR and LF each end a line. The pair CR LF yields an extra empty line, which is skipped
        // below.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // "]" can be the trail byte of a double-byte character: find it by character.
            size_t close = std::string::npos;
            for (size_t i = 1; i < line.size(); i += CharLength(line, i))
                if (line[i] == ']') {
                    close = i;
                    break;
                }
            // A header without "]" is ignored, and the entries after it stay with the section
            // before.
            if (close != std::string::npos) {
                lines.push_back({TIniLine::Section, Trim(std::string_view(line).substr(1, close - 1)), {}});
                inSection = true;
            }
            continue;
        }
        size_t eq = std::string::npos;
        // The first "=" splits the line, so "a=b=c" has key "a" and value "b=c".
        for (size_t i = 0; i < line.size(); i += CharLength(line, i))
            if (line[i] == '=') {
                eq = i;
                break;
            }
        // Entries ahead of the first section and lines without "=" are dropped.
        if (!inSection || eq == std::string::npos)
            continue;
        std::string value = Trim(std::string_view(line).substr(eq + 1));
        // Removes one pair of matching quotes, which lets a value keep blanks at its ends. The
        // size test stops a lone quote from matching itself.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        lines.push_back({TIniLine::Entry, Trim(std::string_view(line).substr(0, eq)), std::move(value)});
    }
    return lines;
}

} // namespace

std::optional<std::string> TIniFile::Find(const std::string &section, const std::string &key) const
{
    bool inSection = false;
    bool seen = false;
    for (const TIniLine &line : Parse(fileName_)) {
        if (line.kind == TIniLine::Section) {
            // Reached at the header after the matching section. A later section of the same name
            // is therefore not searched, even if the key was not found.
            if (seen && inSection)
                break;   // only the first section of that name counts
            inSection = SameText(line.name, section);
            seen = seen || inSection;
        } else if (inSection && SameText(line.name, key)) {
            // With a repeated key the first one wins.
            return line.value;
        }
    }
    return std::nullopt;
}

std::string TIniFile::ReadString(const std::string &section, const std::string &key,
                                 const std::string &defaultValue) const
{
    auto value = Find(section, key);
    // A key that is present but empty gives the empty text, not the default.
    return value ? *value : defaultValue;
}

int32_t TIniFile::ReadInteger(const std::string &section, const std::string &key, int32_t defaultValue) const
{
    auto value = Find(section, key);
    if (!value)
        return defaultValue;
    auto number = TryStrToInt(*value);
    // Text that does not convert to a number is treated like a missing key.
    return number ? *number : defaultValue;
}

bool TIniFile::ReadBool(const std::string &section, const std::string &key, bool defaultValue) const
{
    // The default travels as 1 or 0, and any number other than 0 reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const std::string &section) const
{
    for (const TIniLine &line : Parse(fileName_))
        if (line.kind == TIniLine::Section && SameText(line.name, section))
            return true;
    return false;
}

bool TIniFile::ValueExists(const std::string &section, const std::string &key) const
{
    // True for a key with an empty value as well.
    return Find(section, key).has_value();
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const TIniLine &line : Parse(fileName_)) {
        if (line.kind != TIniLine::Section)
            continue;
        // A repeated section is listed once, in the spelling and place of its first appearance.
        bool known = false;
        for (const std::string &n : names)
            known = known || SameText(n, line.name);
        if (!known)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> TIniFile::ReadSection(const std::string &section) const
{
    std::vector<std::string> keys;
    bool inSection = false, seen = false;
    for (const TIniLine &line : Parse(fileName_)) {
        if (line.kind == TIniLine::Section) {
            // Stops after the first section of that name, as Find does, so the keys listed are
            // those Find can reach.
            if (seen && inSection)
                break;
            inSection = SameText(line.name, section);
            seen = seen || inSection;
        } else if (inSection) {
            // Repeated keys are kept, in file order.
            keys.push_back(line.name);
        }
    }
    return keys;
}

} // namespace quillmark::classlib
