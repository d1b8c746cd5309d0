#pragma once
// The one place where GBK text meets UTF-8 (libxml2, files) and UTF-16 (Qt).
// Everything inside the library is 8-bit GBK in std::string.
#include <QString>
#include <string>
#include <string_view>

namespace quillmark::classlib {

// GBK -> UTF-8. A byte sequence that is not GBK becomes U+FFFD; nothing is dropped silently.
std::string toUtf8(std::string_view gbk);
// UTF-8 -> GBK. A character GBK cannot hold (or invalid UTF-8) becomes "?".
std::string fromUtf8(std::string_view utf8);
QString toQString(std::string_view gbk);
std::string fromQString(const QString &text);

// True when the byte at text[i] leads a GBK double-byte character (0x81..0xFE followed by a byte).
inline bool IsLeadByte(std::string_view text, size_t i)
{
    unsigned char c = static_cast<unsigned char>(text[i]);
    return c >= 0x81 && c <= 0xFE && i + 1 < text.size();
}
// Length in bytes of the character at text[i] (1 or 2).
inline size_t CharLength(std::string_view text, size_t i) { return IsLeadByte(text, i) ? 2 : 1; }

// ASCII case folding that steps over GBK double-byte characters.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
// Equal after ASCII lower-casing.
bool SameText(std::string_view a, std::string_view b);
// Removes leading and trailing blanks and control characters (bytes <= 0x20).
std::string Trim(std::string_view text);

} // namespace quillmark::classlib
