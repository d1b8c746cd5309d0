/*
 * Turns the text forms of a report's settings into usable values: sort lists, XML attributes and
 * child elements, font and metric sizes, and "name=value;name=value" parameter lists. The
 * functions keep no state between calls, so they need no order. The numeric XML readers swallow
 * exceptions and fall back to a default, while the text reader and the attribute search raise on a
 * null node. The parameter functions share one encoding and one search, so a list written by the
 * setter can be read by the getter.
 */
#include "report_service/RvrptGlobal.h"

#include "classlib/Errors.h"
#include "classlib/Gbk.h"
#include "classlib/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quillmark::report {

using classlib::CharLength;

namespace {

void RequireNode(const TXmlNode *node)
{
    if (!node)
        throw classlib::EXmlError("No XML node was given");
}

// An attribute's number; 0 when the node, the attribute or a valid number is missing.
template <class T, class Parse>
T AttrNumber(TXmlNode *node, std::string_view name, Parse parse)
{
    try {
        if (!node)
            return 0;
        const std::string text = node->Attribute(name);
        if (text.empty())
            return 0;
        return parse(text).value_or(T(0));
    } catch (...) {
        return 0;
    }
}

// A child element's text as a number; `fallback` when it is missing or not a number.
template <class T, class Parse>
bool ReadChildNumber(TXmlNode *node, std::string_view name, T &value, T fallback, Parse parse)
{
    try {
        if (node)
            if (TXmlNode *child = node->FindChild(name))
                if (auto v = parse(child->Text())) {
                    value = *v;
                    return true;
                }
    } catch (...) {
    }
    // Reached for a null node, a missing child, text that does not parse and an exception alike,
    // so the output is set on every path.
    value = fallback;
    return false;
}

// The class library's MulDiv: a * b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t num = static_cast<int64_t>(a) * b;
    const int64_t den = c;
    int64_t q = num / den;
    const int64_t r = num % den;
    // Doubling the remainder tests for a half without fractions: 11 * 96 / 72 gives 14 remainder
    // 48, and 96 >= 72 raises it to 15.
    if (std::llabs(r) * 2 >= std::llabs(den))
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

// One pass from left to right; inserted text is not scanned again, so a replacement may contain
// the searched text. The searched text must not be empty, because an empty match would never
// advance the position.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void ParseSortFields(TSortFields &Fields, std::string_view Text)
{
    // Each entry is one order character followed by the field name up to ";". "0Name;1Date"
    // appends {0, Name} and {1, Date}; entries already in the list stay, and a closing ";" adds
    // none.
    while (!Text.empty()) {
        TSort entry;
        const size_t first = CharLength(Text, 0);
        entry.Order = std::string(Text.substr(0, first));
        Text.remove_prefix(first);
        const size_t p = Text.find(';');
        entry.Field = std::string(Text.substr(0, p));
        Text = p == std::string_view::npos ? std::string_view() : Text.substr(p + 1);
        Fields.push_back(std::move(entry));
    }
}

// All three are ordinary functions, so both alternatives are evaluated before the choice; the
// condition cannot protect an expression that is invalid in the other case.
std::string IfThenStr(bool Cond, const std::string &A, const std::string &B) { return Cond ? A : B; }
int IfThenInt(bool Cond, int A, int B) { return Cond ? A : B; }
double IfThenFloat(bool Cond, double A, double B) { return Cond ? A : B; }

bool IsSameText(std::string_view A, std::string_view B) { return classlib::SameText(A, B); }

std::string GetDelimitedItem(std::string_view Text, std::string_view Delim, int Index)
{
    if (Text.empty() || Index < 0)
        return std::string();
    // Only a one-byte delimiter splits. With any other length the whole text is item 0 and higher
    // indexes give an empty string.
    const bool cuts = Delim.size() == 1;
    int item = 0;
    size_t start = 0;
    // Stepping by whole characters keeps the second byte of a double-byte character from being
    // taken for the delimiter.
    for (size_t i = 0; i < Text.size(); i += CharLength(Text, i)) {
        if (cuts && CharLength(Text, i) == 1 && Text[i] == Delim[0]) {
            if (item == Index)
                return std::string(Text.substr(start, i - start));
            ++item;
            start = i + 1;
        }
    }
    if (item == Index)
        return std::string(Text.substr(start));
    return std::string();
}

// ---------------------------------------------------------------------------------------------

double GetNodeAttrFloat(TXmlNode *Node, std::string_view Name)
{
    return AttrNumber<double>(Node, Name, classlib::TryStrToFloat);
}

int GetNodeAttrInt(TXmlNode *Node, std::string_view Name)
{
    return AttrNumber<int>(Node, Name, classlib::TryStrToInt);
}

// A child that exists but is empty yields an empty value and true; the default applies only when
// the child is absent.
bool ReadChildText(TXmlNode *Node, std::string_view Name, std::string &Value,
                   const std::string &Default)
{
    RequireNode(Node);
    if (TXmlNode *child = Node->FindChild(Name)) {
        Value = classlib::Trim(child->Text());
        return true;
    }
    Value = Default;
    return false;
}

bool ReadChildInt(TXmlNode *Node, std::string_view Name, int &Value, int Default)
{
    return ReadChildNumber<int>(Node, Name, Value, Default, classlib::TryStrToInt);
}

bool ReadChildFloat(TXmlNode *Node, std::string_view Name, double &Value, int Default)
{
    return ReadChildNumber<double>(Node, Name, Value, static_cast<double>(Default),
                                   classlib::TryStrToFloat);
}

TXmlNode *FindNodeByAttr(TXmlNode *Node, std::string_view Tag, std::string_view AttrName,
                         std::string_view AttrValue)
{
    RequireNode(Node);
    TXmlNode *found = nullptr;
    for (TXmlNode *child : Node->ChildElements()) {
        if (child->NodeName() != Tag)
            continue;
        auto value = child->FindAttribute(AttrName);
        // The loop runs on after a match, so the last matching child wins.
        if (value && *value == AttrValue)
            found = child;
    }
    return found;
}

bool WriteChildText(TXmlNode *Node, std::string_view Name, std::string_view Value)
{
    try {
        // The value is checked before the child is created, so a rejected text leaves no new empty
        // element behind.
        if (!Node || !TXmlNode::CanHoldText(Value))
            return false;
        TXmlNode *child = Node->FindChild(Name);
        if (!child)
            child = Node->AddChild(Name);
        child->SetText(Value);
        return true;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------

double FontHeightInch(std::string_view /*FontName*/, int Size)
{
    // The class library derives the font height from the size at the screen's resolution.
    constexpr int screenPixelsPerInch = 96;
    // Size 11 becomes -15 here, and the result is 15 / 78, about 0.192 inch. The font name has no
    // influence.
    const int height = -MulDiv(Size, screenPixelsPerInch, 72);
    return std::abs(height) / 78.0;
}

double MMToInch(double Millimetres) { return Millimetres / 25.4; }

// ---------------------------------------------------------------------------------------------

int PosText(std::string_view SubStr, std::string_view S, int Offset)
{
    if (SubStr.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size())
        return 0;
    const std::string sub = classlib::AsciiUpper(SubStr);
    const std::string text = classlib::AsciiUpper(S);
    const size_t from = static_cast<size_t>(Offset - 1);
    // Matches start on character boundaries only, never inside a double-byte character.
    for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
        if (i < from)
            continue;
        if (text.size() - i < sub.size())
            break;
        if (text.compare(i, sub.size(), sub) == 0)
            return static_cast<int>(i + 1);
    }
    return 0;
}

std::string EncodeParamText(std::string_view Text)
{
    // Neither replacement contains "=" or ";", so an encoded name or value cannot split an entry:
    // "a=b;c" becomes "a&eq%b&lim%c".
    return ReplaceAll(ReplaceAll(Text, "=", "&eq%"), ";", "&lim%");
}

std::string DecodeParamText(std::string_view Text)
{
    return ReplaceAll(ReplaceAll(Text, "&eq%", "="), "&lim%", ";");
}

std::string GetParamValue(std::string_view List, std::string_view Name)
{
    // The added ";" lets the first entry match the same pattern as the others and ties the match
    // to the start of a name. For "A=1;B=2" and B, the key ";B=" is found at 5, the value starts
    // at index 7 and "2" is returned. A missing name and an empty value both give an empty string.
    const std::string t = ";" + classlib::Trim(List);
    const std::string key = ";" + EncodeParamText(Name) + "=";
    const int p = PosText(key, t, 1);
    if (p == 0)
        return std::string();
    const size_t start = static_cast<size_t>(p - 1) + key.size();
    size_t end = t.find(';', static_cast<size_t>(p));
    if (end == std::string::npos)
        end = t.size();
    if (end < start)
        end = start;
    return DecodeParamText(std::string_view(t).substr(start, end - start));
}

// Replaces the first entry of that name in place or appends a new one; later duplicates stay, and
// the getter also reads the first. The entry takes the spelling of the given name.
std::string SetParamValue(std::string_view List, std::string_view Name, std::string_view Value)
{
    const std::string trimmed = classlib::Trim(List);
    const std::string en = EncodeParamText(Name);
    if (en.empty())
        return trimmed;
    const std::string ev = EncodeParamText(Value);
    if (trimmed.empty())
        return en + "=" + ev;
    const std::string t = ";" + trimmed;
    int p = PosText(";" + en + "=", t, 1);
    if (p == 0) {
        // A bare name: the match must end the entry, so "ab" is not taken for "abc".
        const std::string k = ";" + en;
        p = PosText(k, t, 1);
        while (p > 0) {
            const size_t after = static_cast<size_t>(p - 1) + k.size();
            if (after == t.size() || t[after] == ';')
                break;
            // In "abc;ab" the search for "ab" first hits "abc", is refused because "c" follows,
            // and goes on to the second entry.
            p = PosText(k, t, p + 1);
        }
    }
    if (p == 0)
        return trimmed + ";" + en + "=" + ev;
    const size_t at = static_cast<size_t>(p - 1); // the ";" that opens the entry
    size_t q = t.find(';', at + 1);
    // Setting B to 9 in "A=1;B=2;C=3" cuts out "A=1" before and "C=3" after, giving "A=1;B=9;C=3".
    // The added ";" is left out of the front part.
    const std::string before = at > 1 ? t.substr(1, at - 1) : std::string();
    const std::string after = q == std::string::npos ? std::string() : t.substr(q + 1);
    std::string out;
    if (!before.empty())
        out = before + ";";
    out += en + "=" + ev;
    if (!after.empty())
        out += ";" + after;
    return out;
}

} // namespace quillmark::report
