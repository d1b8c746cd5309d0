/*
 * Converts text to integers and doubles and back without consulting a locale. The parsers strip
 * blanks and the sign themselves, hold the rest to a strict grammar and return an empty optional
 * on failure; the throwing forms call them and turn that result into EConvertError. Both integer
 * widths share one template, which reads an unsigned magnitude against a limit and applies the
 * sign last. FloatToStr works on decimal characters: it takes the shortest digits, rounds them as
 * text and then picks a layout from the exponent.
 */
#include "classlib/NumberText.h"

#include "classlib/Errors.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace quillmark::classlib {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's text, not a copy. Text made only of blanks comes back
// empty, which the parsers then reject.
std::string_view StripBlanks(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Magnitude of an integer text without its sign; fails on anything but digits (or hex digits
// after "$" / "0x") and on values beyond limit.
std::optional<uint64_t> ParseMagnitude(std::string_view text, uint64_t limit)
{
    int base = 10;
    if (!text.empty() && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Empty text, a lone sign and a bare "$" or "0x" end here, since none of them has a digit.
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        int d;
        if (IsDigit(c))
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // The test is rearranged so that the multiplication below cannot wrap. With limit
        // 2147483647 and value 214748364, digit 7 gives 2147483640 / 10 = 214748364 and passes,
        // while digit 8 gives 214748363 and is refused.
        if (value > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    return value;
}

// The sign comes before the hex prefix, so "-$10" is -16. Hex is a plain magnitude, not a bit
// pattern: "$FFFFFFFF" is out of range for 32 bits and does not become -1.
template <typename T>
std::optional<T> ParseInteger(std::string_view text)
{
    text = StripBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // The negative range reaches one further than the positive one, so the limit handed on depends
    // on the sign.
    const uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<T>::max());
    auto magnitude = ParseMagnitude(text, negative ? maxPositive + 1 : maxPositive);
    if (!magnitude)
        return std::nullopt;
    if (negative) {
        // The magnitude of the lowest value does not fit T, so it cannot be cast and negated like
        // the others; "-2147483648" takes this path for 32 bits.
        if (*magnitude == maxPositive + 1)
            return std::numeric_limits<T>::min();
        return -static_cast<T>(*magnitude);
    }
    return static_cast<T>(*magnitude);
}

} // namespace

std::optional<int32_t> TryStrToInt(std::string_view text) { return ParseInteger<int32_t>(text); }

std::optional<int64_t> TryStrToInt64(std::string_view text) { return ParseInteger<int64_t>(text); }

std::optional<double> TryStrToFloat(std::string_view text)
{
    text = StripBlanks(text);
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading "+". A second sign
    // is then no digit, and the scan below stops on it.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Validate the whole grammar first; from_chars alone would accept "inf", "nan" and hex.
    size_t i = 0;
    size_t mantissaDigits = 0;
    long intDigits = 0;
    long fracDigits = 0;
    long leadInt = -1;  // index among the integer digits of the first non-zero digit
    long leadFrac = -1; // 1-based place after the point of the first non-zero digit
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c)) {
            ++mantissaDigits;
            if (!seenPoint) {
                if (c != '0' && leadInt < 0)
                    leadInt = intDigits;
                ++intDigits;
            } else {
                ++fracDigits;
                if (c != '0' && leadInt < 0 && leadFrac < 0)
                    leadFrac = fracDigits;
            }
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, while ".",
    // "e5" and "inf" stop here.
    if (mantissaDigits == 0)
        return std::nullopt;
    long exponent = 0;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        if (i >= text.size())
            return std::nullopt;
        for (; i < text.size(); ++i) {
            if (!IsDigit(text[i]))
                return std::nullopt;
            // Growth stops once the exponent has six digits, so a long run of digits cannot
            // overflow it. The remaining characters are still checked to be digits.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
        }
        if (expNegative)
            exponent = -exponent;
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                     std::chars_format::general);
    // from_chars reports overflow and underflow with the same error and leaves value alone, so the
    // scan's digit positions must tell them apart.
    if (ec == std::errc::result_out_of_range && ptr == text.data() + text.size()) {
        // Overflow gives no value; underflow reads as zero.
        if (leadInt >= 0 || leadFrac >= 0) {
            // This is the power of ten of the first non-zero digit. "123e400" gives 3 - 1 - 0 +
            // 400 = 402, an overflow; "0.001e-400" gives -3 - 400 = -403, which reads as zero.
            const long lead = (leadInt >= 0 ? intDigits - 1 - leadInt : -leadFrac) + exponent;
            if (lead > 0)
                return std::nullopt;
        }
        value = 0;
    } else if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    // Applying the sign last also covers underflow: a tiny negative text gives negative zero.
    return negative ? -value : value;
}

int32_t StrToInt(std::string_view text)
{
    if (auto v = TryStrToInt(text))
        return *v;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

double StrToFloat(std::string_view text)
{
    if (auto v = TryStrToFloat(text))
        return *v;
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

std::string IntToStr(int64_t value)
{
    // A 64-bit integer needs at most 20 characters with its sign, so to_chars cannot run out of
    // room. It writes no terminator, hence the string is built from two pointers.
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    return std::string(buf, ptr);
}

std::string FloatToStr(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0"; // negative zero too

    constexpr int precision = 15;
    // The shortest digits that read back as this double, then rounded to 15 digits half to
    // even, so 0.1 + 0.2 is "0.3" and a tie in the decimal digits goes to the even digit.
    char buf[64];
    // The sign is left out here and put back when the output is built, so rounding works on the
    // magnitude alone.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                   std::chars_format::scientific);
    (void)ec;
    std::string digits;
    const char *p = buf;
    for (; p < end && *p != 'e'; ++p)
        if (IsDigit(*p))
            digits += *p;
    int exp10 = 0; // value = d.ddd * 10^exp10
    // from_chars refuses a leading plus, so "e+20" is read from the 2 on, while "e-05" is read
    // with its minus.
    if (p < end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp10);

    if (digits.size() > precision) {
        const char next = digits[precision];
        bool roundUp = false;
        if (next > '5')
            roundUp = true;
        else if (next == '5') {
            bool rest = false;
            for (size_t k = precision + 1; k < digits.size(); ++k)
                if (digits[k] != '0')
                    rest = true;
            roundUp = rest || ((digits[precision - 1] - '0') % 2 == 1);
        }
        digits.resize(precision);
        if (roundUp) {
            int k = precision - 1;
            // The carry runs left through the nines. If all 15 digits were nines, they become a 1
            // followed by zeros and the exponent goes up by one.
            while (k >= 0 && digits[k] == '9') {
                digits[k] = '0';
                --k;
            }
            if (k < 0) {
                digits.insert(digits.begin(), '1');
                digits.resize(precision);
                ++exp10;
            } else {
                ++digits[k];
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    // The layout is chosen after rounding because a carry can change the exponent:
    // 999999999999999.9 rounds up to exponent 15 and is written "1E15".
    if (exp10 < -4 || exp10 >= precision) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exp10);
    } else if (exp10 < 0) {
        out += "0.";
        // Digits "12" with exponent -3 get two zeros after the point: "0.0012".
        out.append(static_cast<size_t>(-exp10 - 1), '0');
        out += digits;
    } else {
        const size_t intLen = static_cast<size_t>(exp10) + 1;
        // Zeros dropped earlier are put back where the integer part needs them: "12" with exponent
        // 3 is "1200", while "12345" with exponent 2 is "123.45".
        if (digits.size() <= intLen) {
            out += digits;
            out.append(intLen - digits.size(), '0');
        } else {
            out.append(digits, 0, intLen);
            out += '.';
            out.append(digits, intLen, std::string::npos);
        }
    }
    return out;
}

} // namespace quillmark::classlib
