#include "classlib/Strings.h"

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
