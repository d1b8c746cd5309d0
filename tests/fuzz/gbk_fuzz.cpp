// GBK <-> UTF-8 conversion. The input is taken both as GBK and as UTF-8. Checks: every GBK
// text that converts without a replacement comes back byte for byte (through UTF-8 and through
// QString); every UTF-8 text made of characters GBK holds comes back byte for byte; the UTF-8
// the library hands out is always valid; ASCII case folding keeps the text the same text.
#include "FuzzSupport.h"

#include "classlib/Gbk.h"

using namespace quillmark;
using quillmark::fuzz::Check;

namespace {

constexpr const char *Target = "gbk";
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at s[i] (a Unicode scalar value), or 0.
size_t Utf8Length(std::string_view s, size_t i)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80)
        return 1;
    size_t n;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool ValidUtf8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8Length(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string Hex(std::string_view s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < s.size() && i < 64; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    if (s.size() > 64)
        out += "...";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Setup();
    const std::string_view input = fuzz::AsText(data, size);

    // As GBK.
    const std::string utf8 = classlib::toUtf8(input);
    Check(ValidUtf8(utf8), Target, "toUtf8 gave invalid UTF-8 for " + Hex(input));
    if (utf8.find(Replacement) == std::string::npos) {
        Check(classlib::fromUtf8(utf8) == input, Target,
              "GBK did not come back through UTF-8: " + Hex(input) + "-> " + Hex(utf8));
        Check(classlib::fromQString(classlib::toQString(input)) == input, Target,
              "GBK did not come back through QString: " + Hex(input));
    }

    // As UTF-8: keep the characters that GBK holds and drop the rest.
    std::string held;
    for (size_t i = 0; i < input.size();) {
        const size_t n = Utf8Length(input, i);
        if (n == 0) {
            ++i;
            continue;
        }
        const std::string_view ch = input.substr(i, n);
        i += n;
        if (ch == "?" || classlib::fromUtf8(ch) != "?")
            held += ch;
    }
    const std::string gbk = classlib::fromUtf8(held);
    Check(classlib::toUtf8(gbk) == held, Target,
          "UTF-8 of GBK characters did not come back: " + Hex(held) + "-> " + Hex(gbk));

    // Anything at all converts to something and folds to the same text.
    const std::string any = classlib::fromUtf8(input);
    Check(ValidUtf8(classlib::toUtf8(any)), Target, "toUtf8(fromUtf8(x)) is not UTF-8");
    Check(classlib::SameText(classlib::AsciiLower(input), classlib::AsciiUpper(input)), Target,
          "lower and upper case differ as texts: " + Hex(input));
    return 0;
}
