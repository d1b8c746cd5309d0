#include "classlib/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace quillmark::classlib {

namespace {

// One converter per direction and thread: iconv_open is far too slow to call per text.
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts input; an input sequence that cannot be converted is replaced by `replacement`
    // and skipped by `skip(input, pos)` bytes.
    //
    // The input goes to iconv in short pieces: a character it cannot convert costs iconv work
    // in proportion to the input it was handed (it converts ahead and goes back to find the
    // place), so with the whole text every such character would cost a long stretch of it. A piece that ends inside a character
    // (EINVAL before the real end) simply starts the next piece at that character.
    template <typename Skip>
    std::string Run(std::string_view input, std::string_view replacement, Skip skip)
    {
        std::string out;
        out.reserve(input.size() * 3 / 2 + 8);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        size_t pos = 0;
        char buffer[1024];
        while (pos < input.size()) {
            const size_t end = std::min(input.size(), pos + kPiece);
            char *in = const_cast<char *>(input.data() + pos);
            size_t inLeft = end - pos;
            char *outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, outPtr - buffer);
            pos = end - inLeft;
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG || (errno == EINVAL && end < input.size()))
                    continue;
                // EILSEQ or EINVAL (truncated sequence at the end).
                out.append(replacement);
                pos += skip(input, pos);
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    // Longer than any one character (so every piece converts at least one), short enough that
    // converting a piece again costs little.
    static constexpr size_t kPiece = 64;

    iconv_t cd_;
};

Converter &GbkToUtf8()
{
    thread_local Converter c("UTF-8", "GBK");
    return c;
}

Converter &Utf8ToGbk()
{
    thread_local Converter c("GBK", "UTF-8");
    return c;
}

bool IsAscii(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

size_t SkipGbk(std::string_view text, size_t pos)
{
    // A lead byte with a trail byte that does not form a character: skip both, the pair was
    // meant as one character.
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x81 && c <= 0xFE && pos + 1 < text.size() &&
        static_cast<unsigned char>(text[pos + 1]) >= 0x40)
        return 2;
    return 1;
}

size_t SkipUtf8(std::string_view text, size_t pos)
{
    unsigned char c = static_cast<unsigned char>(text[pos]);
    size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Only skip continuation bytes that are really there.
    size_t i = 1;
    while (i < n && pos + i < text.size() && (static_cast<unsigned char>(text[pos + i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

} // namespace

std::string toUtf8(std::string_view gbk)
{
    if (IsAscii(gbk))
        return std::string(gbk);
    return GbkToUtf8().Run(gbk, "\xEF\xBF\xBD", SkipGbk);
}

std::string fromUtf8(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    return Utf8ToGbk().Run(utf8, "?", SkipUtf8);
}

QString toQString(std::string_view gbk)
{
    if (IsAscii(gbk))
        return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
    std::string utf8 = toUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string fromQString(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    return fromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::string AsciiLower(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsLeadByte(out, i)) {
            ++i;
            continue;
        }
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
    return out;
}

std::string AsciiUpper(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsLeadByte(out, i)) {
            ++i;
            continue;
        }
        if (out[i] >= 'a' && out[i] <= 'z')
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
    return out;
}

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

std::string Trim(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return std::string(text.substr(begin, end - begin));
}

} // namespace quillmark::classlib
