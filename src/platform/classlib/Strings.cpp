#include "classlib/Strings.h"

#include <optional>
#include <unordered_map>

#include "classlib/Errors.h"
#include "classlib/Gbk.h"

namespace quillmark::classlib {

namespace {

// Position of the first "=" (never the trail byte of a double-byte character), or npos.
size_t FindSeparator(const std::string &line)
{
    for (size_t i = 0; i < line.size(); i += CharLength(line, i))
        if (line[i] == '=')
            return i;
    return std::string::npos;
}

[[noreturn]] void IndexError(int index)
{
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

std::string TStrings::Names(int index) const
{
    const std::string &line = Strings(index);
    const size_t eq = FindSeparator(line);
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const
{
    const std::string &line = Strings(index);
    const size_t eq = FindSeparator(line);
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

void TStrings::SetValueFromIndex(int index, const std::string &value)
{
    if (value.empty()) {
        Delete(index);
        return;
    }
    SetStrings(index, Names(index) + "=" + value);
}

std::string TStrings::Values(const std::string &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValues(const std::string &name, const std::string &value)
{
    const int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    // As in the class library, the line takes the name as the caller spells it.
    if (i < 0)
        Add(name + "=" + value);
    else
        SetStrings(i, name + "=" + value);
}

int TStrings::IndexOfName(const std::string &name) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const std::string &line = Strings(i);
        const size_t eq = FindSeparator(line);
        // A line without "=" has no name, and no name matches it (not even the empty one).
        if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), name))
            return i;
    }
    return -1;
}

int TStrings::IndexOf(const std::string &line) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (SameText(Strings(i), line))
            return i;
    return -1;
}

std::string TStrings::Text() const
{
    std::string out;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            out += '\n';
        out += Strings(i);
    }
    return out;
}

void TStrings::SetText(const std::string &text)
{
    Clear();
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            Add(text.substr(start, i - start));
            i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        Add(text.substr(start));
}

void SetValuesInOrder(TStrings &list,
                      const std::vector<std::pair<std::string, std::string>> &pairs)
{
    // The lines with a name, by folded name (AsciiLower keeps lengths, so equal keys are
    // SameText), each key's lines in list order. A removed line stays as an empty slot, so
    // positions never shift; the first live slot of a key is the line SetValues would find.
    struct Lines {
        std::vector<size_t> places;
        size_t first = 0;   // places before it are removed
    };
    std::vector<std::optional<std::string>> lines;
    std::unordered_map<std::string, Lines> byName;
    auto add = [&](std::string line) {
        const size_t eq = FindSeparator(line);
        if (eq != std::string::npos)
            byName[AsciiLower(std::string_view(line).substr(0, eq))].places.push_back(lines.size());
        lines.emplace_back(std::move(line));
    };
    const int count = list.Count();
    lines.reserve(static_cast<size_t>(count) + pairs.size());
    for (int i = 0; i < count; ++i)
        add(list.Strings(i));

    for (const auto &[name, value] : pairs) {
        auto found = byName.find(AsciiLower(name));
        std::optional<std::string> *line = nullptr;
        if (found != byName.end()) {
            Lines &named = found->second;
            while (named.first < named.places.size() && !lines[named.places[named.first]])
                ++named.first;
            if (named.first < named.places.size())
                line = &lines[named.places[named.first]];
        }
        if (value.empty()) {
            if (line)
                line->reset();
        } else if (line) {
            // The new line splits right after `name`, so it keeps its key.
            *line = name + "=" + value;
        } else {
            add(name + "=" + value);
        }
    }

    list.Clear();
    for (const auto &line : lines)
        if (line)
            list.Add(*line);
}

const std::string &TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return lines_[static_cast<size_t>(index)];
}

void TStringList::SetStrings(int index, const std::string &line)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    lines_[static_cast<size_t>(index)] = line;
}

int TStringList::Add(const std::string &line)
{
    lines_.push_back(line);
    return Count() - 1;
}

void TStringList::Insert(int index, const std::string &line)
{
    if (index < 0 || index > Count())
        IndexError(index);
    lines_.insert(lines_.begin() + index, line);
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    lines_.erase(lines_.begin() + index);
}

} // namespace quillmark::classlib
