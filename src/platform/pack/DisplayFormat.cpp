/*
 * Turns numbers, currency amounts and dates into text by a format string. A number first becomes a
 * string of decimal digits with an exponent; the format is split into sections and analysed once,
 * one section is chosen by the value's sign, the digits are rounded to what it asks, and Apply
 * writes them between its literals. Rounding works on decimal digits, not on the binary value, so
 * halves go away from zero. Dates take a path of their own, a single walk over the format that
 * calls itself for specifiers standing for a whole date or time. Parsed number formats are kept
 * per thread.
 */
#include "pack/DisplayFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "classlib/DateUtils.h"
#include "classlib/NumberText.h"

namespace quillmark::pack {

namespace {

// value = 0.digits * 10^exponent; digits has no leading or trailing zeros; empty = zero.
// The digits live in the value itself (a double shows 15, a currency value 19 at most).
struct Decimal {
    // 123.45 is held as digits "12345" with exponent 3, and 0.05 as "5" with exponent -1.
    bool negative = false;
    // Not terminated; only the first count characters are meaningful. The longest 64-bit magnitude
    // has 20 digits and fits.
    char digits[24];
    int count = 0;
    int exponent = 0;
    bool IsZero() const { return count == 0; }
};

void Normalize(Decimal &d)
{
    int lead = 0;
    while (lead < d.count && d.digits[lead] == '0') ++lead;
    // Must return here: the trailing-zero loop below stops only at a digit other than zero.
    if (lead == d.count) {
        d.count = 0;
        d.exponent = 0;
        return;
    }
    if (lead > 0) {
        std::memmove(d.digits, d.digits + lead, static_cast<size_t>(d.count - lead));
        d.count -= lead;
        // Dropping a leading zero moves the point: "0123" with exponent 3 and "123" with exponent
        // 2 are both 12.3. Trailing zeros leave the exponent alone.
        d.exponent -= lead;
    }
    while (d.digits[d.count - 1] == '0') --d.count;
}

// Reads to_chars' scientific text "d[.ddd]e[+-]XX" into `d`; false when it has more than 15 digits.
bool ReadScientific(const char *text, const char *end, Decimal &d)
{
    // Appends at d.count, so the caller must have it at 0. "1.5e+02" gives digits "15" and
    // exponent 3, one more than written because the point stands before the first digit.
    const char *p = text;
    d.digits[d.count++] = *p++;
    if (*p == '.') ++p;
    while (*p != 'e') {
        if (d.count == 15) return false;
        d.digits[d.count++] = *p++;
    }
    ++p;
    // from_chars takes a minus sign but not a plus.
    if (*p == '+') ++p;
    int exponent = 0;
    std::from_chars(p, end, exponent);
    d.exponent = exponent + 1;
    return true;
}

// The 15 significant digits of a magnitude from 1E-8 to below 1E15 (scaled by an exact power
// of ten, the product's rounding error recovered exactly with fma), rounded to nearest from the
// exact value; false for other magnitudes and for an exact tie, which printf rounds to even.
bool FifteenDigits(double magnitude, Decimal &d)
{
    // 1e22 is the largest power of ten that a double holds exactly; the error recovered by fma
    // below is right only for exact factors.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (!(magnitude >= 1e-8 && magnitude < 1e15)) return false;
    // log10 may land one off beside a power of ten. The loop corrects the guess once, and a
    // product still outside 1E14 to 1E15 is left to the slower path.
    int e10 = static_cast<int>(std::floor(std::log10(magnitude)));
    double w = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int k = 14 - e10;
        if (k < 0 || k > 22) return false;
        w = magnitude * kPowers[k];   // magnitude * 10^k = w + error exactly
        if (w < 1e14) --e10;
        else if (w > 1e15) ++e10;
        else break;
    }
    if (w < 1e14 || w > 1e15) return false;
    // What the product lost in rounding. Up to 1E15 a double still resolves eighths, so the
    // fraction in w and this error together decide the side of the half.
    const double error = std::fma(magnitude, kPowers[14 - e10], -w);
    const double whole = std::floor(w);
    const double rest = (w - whole - 0.5) + error;   // exact sign: above, below or at the half
    // 100000000000000.5 is such a tie: it scales by 1 and leaves exactly a half.
    if (rest == 0) return false;
    const auto n = static_cast<uint64_t>(whole) + (rest > 0 ? 1 : 0);
    d.count = static_cast<int>(std::to_chars(d.digits, d.digits + sizeof d.digits, n).ptr - d.digits);
    // For 123.45, e10 is 2 and n is 123450000000000, so the exponent is 15 + 2 - 14 = 3. If n
    // reaches 1E15 it has 16 digits, and the count carries that into the exponent.
    d.exponent = d.count + e10 - 14;
    return true;
}

// Doubles carry 15 significant decimal digits, as the class library shows them: the digits of
// printf's "%.14e" (exact value rounded to 15 digits, ties to even).
Decimal FromDouble(double value)
{
    Decimal d;
    // Negative zero does not compare below 0, so it gets no sign.
    d.negative = value < 0;
    if (value == 0) return d;
    const double magnitude = std::fabs(value);
    if (!FifteenDigits(magnitude, d)) {
        char buf[40];
        // Precision 14 means 15 significant digits, the most ReadScientific accepts, so its result
        // needs no test here.
        const auto end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14).ptr;
        d.count = 0;
        ReadScientific(buf, end, d);
    }
    Normalize(d);
    return d;
}

Decimal FromCurrency(classlib::TCurrency value)
{
    Decimal d;
    d.negative = value.units < 0;
    // Negated as unsigned, since the lowest signed value has no positive counterpart.
    uint64_t magnitude = value.units < 0 ? 0 - static_cast<uint64_t>(value.units)
                                         : static_cast<uint64_t>(value.units);
    if (magnitude == 0) return d;
    d.count = static_cast<int>(std::to_chars(d.digits, d.digits + sizeof d.digits, magnitude).ptr - d.digits);
    // Units are ten-thousandths: 12.5 is 125000 units, six digits, hence exponent 2; Normalize
    // then leaves "125".
    d.exponent = d.count - 4;
    Normalize(d);
    return d;
}

// Keeps `keep` digits (half away from zero).
void RoundDigits(Decimal &d, int keep)
{
    if (d.IsZero() || keep >= d.count) return;
    // Below 0 the value is under a tenth of the last place kept and cannot round up. At 0 the
    // first digit still decides: 0.006 to two decimals has keep 0 and becomes 0.01.
    if (keep < 0) {
        d.count = 0;
        d.exponent = 0;
        return;
    }
    // One digit is enough to decide. 1.005 lies slightly below that in binary, but its 15 digits
    // read "1005", so two decimals give 1.01.
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // All kept digits were nines: 9.99 to one decimal turns "99" into "00", then "100"
            // with exponent 2, which is 10. There is room for the extra digit because keep was
            // below the old count.
            std::memmove(d.digits + 1, d.digits, static_cast<size_t>(d.count));
            d.digits[0] = '1';
            ++d.count;
            ++d.exponent;
        }
    }
    Normalize(d);
}

// The first exponent digits stand before the point: 123.456 to two decimals keeps 3 + 2 digits.
void RoundToDecimals(Decimal &d, int decimals) { RoundDigits(d, d.exponent + decimals); }

char DigitAt(const Decimal &d, int index)   // index into the digits, may be out of range
{
    if (index < 0 || index >= d.count) return '0';
    return d.digits[index];
}

// The sections in order: positive, negative, zero. The parts are views, so the text they were cut
// from must outlive them.
struct Sections {
    std::string_view part[3];
    size_t count = 0;
};

Sections SplitSections(std::string_view format)
{
    Sections sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size() && sections.count < 2; ++i) {
        // Going byte by byte is sound for GBK, because trail bytes start at 0x40, above both
        // quotes and the semicolon.
        char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.part[sections.count++] = format.substr(start, i - start);
            start = i + 1;   // the third section runs to the end
        }
    }
    sections.part[sections.count++] = format.substr(start);
    return sections;
}

// "#,##0.0#" gives intPlaceholders 4, minInt 1, maxDec 2, minDec 1 and thousands. Apply walks the
// same text again and counts on these figures, so both must treat quotes and GBK characters alike.
struct SectionInfo {
    int intPlaceholders = 0;
    int minInt = 0;
    int maxDec = 0;
    int minDec = 0;
    bool thousands = false;
    bool hasPoint = false;
    bool scientific = false;
    bool expPlusSign = false;
    int expDigits = 0;
    bool plain = false;   // only "0", "#", "," and ".": digits, separators and a point, nothing else
};

SectionInfo Analyze(std::string_view s)
{
    SectionInfo info;
    info.plain = s.find_first_not_of("0#,.") == std::string_view::npos;
    char quote = 0;
    bool afterPoint = false;
    bool sawZero = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (static_cast<unsigned char>(c) >= 0x81 && i + 1 < s.size()) {
            ++i;   // a GBK character is a literal (its trail byte may look like "E")
        } else if (info.scientific) {
            // Zeros after the exponent mark are not digit placeholders; quotes are still followed
            // above.
            continue;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++info.maxDec;
                // The position of the last "0" so far, so "#" before it counts as required too:
                // ".#0" needs two decimals.
                if (c == '0') info.minDec = info.maxDec;
            } else {
                ++info.intPlaceholders;
                if (c == '0') sawZero = true;
                // Every placeholder from the first "0" up to the point is a required digit: "0##"
                // shows 7 as "007".
                if (sawZero) ++info.minInt;
            }
        } else if (c == '.') {
            if (!afterPoint) {
                afterPoint = true;
                info.hasPoint = true;
            }
        } else if (c == ',') {
            // Where the comma stands does not matter; Apply groups by threes from the point.
            if (!afterPoint) info.thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            info.scientific = true;
            info.expPlusSign = s[i + 1] == '+';
            size_t j = i + 2;
            while (j < s.size() && s[j] == '0' && info.expDigits < 4) {
                ++info.expDigits;
                ++j;
            }
        }
    }
    return info;
}

// Writes `d` (sign ignored) through section `s`.
std::string Apply(std::string_view s, const SectionInfo &info, const Decimal &rounded, int exp10, bool minus)
{
    // Integer and fraction digit strings.
    std::string intDigits, fracDigits;
    if (info.scientific) {
        // "0.00E+00" with 12345 arrives rounded to "123" and exp10 4: one integer digit "1",
        // decimals "23", written as "1.23E+04".
        int n = info.intPlaceholders > 0 ? info.intPlaceholders : 1;
        for (int i = 0; i < n; ++i) intDigits.push_back(DigitAt(rounded, i));
        if (rounded.IsZero()) intDigits.assign(static_cast<size_t>(info.minInt > 0 ? info.minInt : 1), '0');
        for (int i = 0; i < info.maxDec; ++i) fracDigits.push_back(DigitAt(rounded, n + i));
        if (info.intPlaceholders == 0) intDigits.clear();
        // Scientific integer part: leading zeros only as far as "0" placeholders ask.
        while (intDigits.size() > 1 && intDigits[0] == '0' && static_cast<int>(intDigits.size()) > info.minInt)
            intDigits.erase(0, 1);
    } else {
        // Digit i of the value stands at 10^(exponent-1-i): the integer digits are 0..exponent-1,
        // the fraction digits exponent..exponent+maxDec-1 (zeros outside the digits).
        const int e = rounded.exponent;
        // Left padding: 7.5 through "000.00" has exponent 1, so two zeros go before the "7" and
        // the result is "007.50".
        if (e < info.minInt) intDigits.assign(static_cast<size_t>(info.minInt - std::max(e, 0)), '0');
        if (e > 0) {
            // Digits can end before the point, since trailing zeros are not stored: 1200 is "12"
            // with exponent 4 and needs two zeros added.
            const int have = std::min(e, rounded.count);
            intDigits.append(rounded.digits, static_cast<size_t>(have));
            intDigits.append(static_cast<size_t>(e - have), '0');
        }
        // Zeros between the point and the first digit: 0.05 through "0.00" has exponent -1, so
        // lead is 1 and the decimals become "05".
        const int lead = std::clamp(-e, 0, info.maxDec);
        const int from = std::max(e, 0);
        const int take = std::clamp(rounded.count - from, 0, info.maxDec - lead);
        fracDigits.assign(static_cast<size_t>(lead), '0');
        fracDigits.append(rounded.digits + from, static_cast<size_t>(take));
        fracDigits.append(static_cast<size_t>(info.maxDec - lead - take), '0');
    }
    while (static_cast<int>(fracDigits.size()) > info.minDec && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();

    if (info.plain) {
        // The first placeholder takes every integer digit, the point shows when a fraction digit
        // does: the text in one go.
        const size_t intCount = intDigits.size();
        // The length must be exact, as the loops below write by index. 1234567.5 through
        // "#,##0.00" takes 7 digits, 2 commas and 3 for the fraction: the 12 characters of
        // "1,234,567.50". The fill character supplies the point.
        std::string out(static_cast<size_t>(minus) + intCount + (info.thousands && intCount > 0 ? (intCount - 1) / 3 : 0) +
                            (fracDigits.empty() ? 0 : fracDigits.size() + 1),
                        '.');
        size_t at = 0;
        if (minus) out[at++] = '-';
        for (size_t i = 0; i < intCount; ++i) {
            out[at++] = intDigits[i];
            const size_t rest = intCount - i - 1;
            if (info.thousands && rest > 0 && rest % 3 == 0) out[at++] = ',';
        }
        if (!fracDigits.empty()) {
            ++at;   // the point
            for (char digit : fracDigits) out[at++] = digit;
        }
        return out;
    }
    std::string out;
    if (minus) out.push_back('-');
    char quote = 0;
    bool afterPoint = false;
    bool expDone = false;
    int intSeen = 0;
    int fracSeen = 0;
    const int intCount = static_cast<int>(intDigits.size());
    // Index of the next integer digit to write.
    int nextInt = 0;
    // Remembers its place in nextInt, so a call with a bound already passed writes nothing.
    auto emitInt = [&](int upto) {   // writes integer digits [nextInt, upto)
        for (; nextInt < upto; ++nextInt) {
            out.push_back(intDigits[static_cast<size_t>(nextInt)]);
            int rest = intCount - nextInt - 1;
            if (info.thousands && rest > 0 && rest % 3 == 0) out.push_back(',');
        }
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            else out.push_back(c);
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x81 && i + 1 < s.size()) {
            out.append(s.substr(i, 2));
            ++i;
            continue;
        }
        if (expDone) {
            // Text after the exponent is literal, a "0" or "#" included.
            out.push_back(c);
            continue;
        }
        if (c == '0' || c == '#') {
            if (!afterPoint) {
                ++intSeen;
                // Placeholder k from the right takes digit intCount - k; the first takes the rest.
                int k = info.intPlaceholders - intSeen + 1;
                // Digits line up with the placeholders from the right: "00-00" shows 1234 as
                // "12-34" and 12345 as "123-45", its first placeholder taking two digits.
                emitInt(std::max(0, intCount - k + 1));
                if (intSeen == info.intPlaceholders) emitInt(intCount);
            } else {
                // fracDigits has lost its optional zeros, so a placeholder without a digit writes
                // nothing.
                if (fracSeen < static_cast<int>(fracDigits.size())) out.push_back(fracDigits[static_cast<size_t>(fracSeen)]);
                ++fracSeen;
            }
        } else if (c == '.') {
            if (!afterPoint) {
                // Integer digits must all be out before the point, even without a placeholder for
                // them: "$.00" shows 12.5 as "$12.50".
                emitInt(intCount);
                afterPoint = true;
                if (!fracDigits.empty()) out.push_back('.');
            }
        } else if (c == ',') {
            // separators come from the digit positions
        } else if ((c == 'E' || c == 'e') && info.scientific && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            emitInt(intCount);
            out.push_back(c);
            if (exp10 < 0) out.push_back('-');
            else if (info.expPlusSign) out.push_back('+');
            char e[16];
            const int length = static_cast<int>(std::to_chars(e, e + sizeof e, std::abs(exp10)).ptr - e);
            // "E+00" pads exponent 4 to "04"; a longer exponent is written in full.
            if (length < info.expDigits) out.append(static_cast<size_t>(info.expDigits - length), '0');
            out.append(e, static_cast<size_t>(length));
            // Steps over the sign, and the loop after it over the zeros, so that they are not
            // copied as literals.
            i += 1;
            while (i + 1 < s.size() && s[i + 1] == '0') ++i;
            expDone = true;
        } else {
            out.push_back(c);
        }
    }
    emitInt(intCount);
    return out;
}

// A number format read once: its sections and what each asks for.
struct ParsedFormat {
    // The sections point into this string, so an object must stay where it was filled: moving a
    // short string would leave them dangling. The cache therefore holds pointers, and growing it
    // moves only those.
    std::string text;
    Sections sections;   // views into text
    SectionInfo info[3];
};

// Formats are few in a report and used for every record: each is read the first time it is
// seen and kept (per thread, a bounded number of them).
const ParsedFormat &Parse(std::string_view format)
{
    constexpr size_t kKept = 64;
    thread_local std::vector<std::unique_ptr<ParsedFormat>> cache;
    thread_local size_t next = 0;
    for (const auto &f : cache)
        if (f->text == format) return *f;
    auto parsed = std::make_unique<ParsedFormat>();
    parsed->text.assign(format);
    // Cut from the stored copy and not from the argument, whose characters belong to the caller.
    parsed->sections = SplitSections(parsed->text);
    for (size_t i = 0; i < parsed->sections.count; ++i) parsed->info[i] = Analyze(parsed->sections.part[i]);
    if (cache.size() < kKept) {
        cache.push_back(std::move(parsed));
        return *cache.back();
    }
    // Once full, slots are replaced in turn, which destroys the entry held there. A returned
    // reference is therefore good only until a later Parse on the same thread.
    cache[next] = std::move(parsed);
    const ParsedFormat &result = *cache[next];
    next = (next + 1) % kKept;
    return result;
}

// `defaultText` gives the value's own text, asked for only when the format shows none.
template <class DefaultText>
std::string FormatDecimal(std::string_view format, const Decimal &value, DefaultText defaultText)
{
    if (format.empty()) return defaultText();
    const ParsedFormat &parsed = Parse(format);
    const Sections &sections = parsed.sections;
    auto present = [&](size_t i) { return i < sections.count && !sections.part[i].empty(); };

    size_t index = 0;
    bool sign = false;
    if (value.IsZero()) {
        index = present(2) ? 2 : 0;
    } else if (value.negative) {
        // -5 through "0.00;(0.00)" uses the second section, which shows the sign its own way:
        // "(5.00)". Through "0.00" alone it takes the first section and a minus sign.
        if (present(1)) index = 1;
        else sign = true;
    }
    if (sections.part[index].empty()) return defaultText();

    auto render = [&](size_t idx, const Decimal &v, bool withSign, bool &roundedToZero) {
        const SectionInfo &info = parsed.info[idx];
        // A copy, since the value may be rendered a second time and is tested again afterwards.
        Decimal r = v;
        int exp10 = 0;
        if (info.scientific) {
            int n = info.intPlaceholders > 0 ? info.intPlaceholders : 1;
            RoundDigits(r, n + info.maxDec);
            if (!r.IsZero()) exp10 = r.exponent - n;
        } else {
            RoundToDecimals(r, info.maxDec);
        }
        // Taken after rounding, so that -0.001 through "0.00" gives "0.00" without a minus sign.
        roundedToZero = r.IsZero();
        std::string text = Apply(sections.part[idx], info, r, exp10, withSign && !roundedToZero);
        return text;
    };

    bool zero = false;
    std::string text = render(index, value, sign, zero);
    // A value that only rounds to zero also takes the zero section: 0.001 through
    // '0.00;-0.00;"nil"' gives "nil".
    if (zero && !value.IsZero() && index != 2 && present(2)) {
        Decimal z;
        text = render(2, z, false, zero);
    }
    return text;
}

// ---- dates

const char *const kShortDayNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
const char *const kLongDayNames[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
const char *const kMonthNames[] = {"一月", "二月", "三月", "四月", "五月", "六月",
                                   "七月", "八月", "九月", "十月", "十一月", "十二月"};
constexpr const char *kShortDate = "yyyy-mm-dd";
// These formats go back through AppendDateTime, so text that is not a specifier is quoted here.
constexpr const char *kLongDate = "yyyy'年'm'月'd'日'";
constexpr const char *kShortTime = "hh:nn";
constexpr const char *kLongTime = "hh:nn:ss";
constexpr const char *kAm = "上午";
constexpr const char *kPm = "下午";

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(std::string_view s, size_t at, std::string_view word)
{
    // Needs at to be no greater than s.size(), or the unsigned subtraction wraps. The word must be
    // given in lower case, because only s is folded.
    if (s.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(s[at + i]) != word[i]) return false;
    return true;
}

// Appends v as printf's "%0<width>d" does (the sign counts in the width).
void AppendNumber(std::string &out, int v, int width = 1)
{
    char buf[16];
    char *end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    const char *digits = buf;
    if (v < 0) {
        out.push_back('-');
        ++digits;
    }
    // Counts the sign, which is already written: -5 at width 3 gives "-05".
    for (int n = static_cast<int>(end - buf); n < width; ++n) out.push_back('0');
    out.append(digits, static_cast<size_t>(end - digits));
}

void AppendDateTime(std::string &out, std::string_view f, const classlib::TDateTimeParts &p,
                    double value, int depth)
{
    // Bounds the recursion. The fixed formats hold no specifier that expands again, so depth stays
    // at 1 as long as those constants keep to that.
    if (depth > 3) return;
    // 12-hour clock when an am/pm specifier follows anywhere in the format.
    auto twelveHour = [&](size_t from) {
        char quote = 0;
        for (size_t i = from; i < f.size(); ++i) {
            char c = f[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") ||
                       StartsWithNoCase(f, i, "ampm")) {
                return true;
            }
        }
        return false;
    };
    // Decides what "m" means: minutes right after an hour, as in "hh:mm", otherwise the month.
    // Quoted text, blanks and the separators . - / : leave it set; other tokens clear it.
    bool lastWasHour = false;
    size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        char lc = Lower(c);
        // Counts equal letters without regard to case. Most cases consume only as many as they
        // know, and the rest starts a new token: "hhh" is "hh" and then "h".
        size_t run = 1;
        while (i + run < f.size() && Lower(f[i + run]) == lc) ++run;
        bool hourToken = false;
        switch (lc) {
        case '"':
        case '\'': {
            size_t end = f.find(c, i + 1);
            // An open quote runs to the end of the format; i then passes the end and the loop
            // stops.
            if (end == std::string_view::npos) end = f.size();
            out.append(f.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        case 'c':
            AppendDateTime(out, kShortDate, p, value, depth + 1);
            // At exactly midnight the date stands alone; at 14:30:05 the time follows after a
            // blank.
            if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0) {
                out.push_back(' ');
                AppendDateTime(out, kLongTime, p, value, depth + 1);
            }
            i += 1;
            lastWasHour = false;
            continue;
        case 'y':
            // "y" and "yy" both give two digits, 2007 as "07"; longer runs give four.
            if (run <= 2) AppendNumber(out, p.year % 100, 2);
            else AppendNumber(out, p.year, 4);
            i += run;
            break;
        case 'm':
            if (lastWasHour) {
                AppendNumber(out, p.minute, run == 1 ? 1 : 2);
                i += std::min<size_t>(run, 2);
            } else {
                if (run <= 2) AppendNumber(out, p.month, static_cast<int>(run));
                else out += kMonthNames[(p.month - 1) % 12];
                i += std::min<size_t>(run, 4);
            }
            break;
        case 'd': {
            // The name tables start on Sunday, so DayOfWeek is taken to count from 1 for that day.
            // It is called only for the runs that show a name.
            const int dow = run == 3 || run == 4 ? classlib::DayOfWeek(value) - 1 : 0;
            if (run <= 2) AppendNumber(out, p.day, static_cast<int>(run));
            else if (run == 3) out += kShortDayNames[dow % 7];
            else if (run == 4) out += kLongDayNames[dow % 7];
            else if (run == 5) AppendDateTime(out, kShortDate, p, value, depth + 1);
            else AppendDateTime(out, kLongDate, p, value, depth + 1);
            i += std::min<size_t>(run, 6);
            break;
        }
        case 'h': {
            int h = p.hour;
            if (twelveHour(i)) {
                // 15 becomes 3, while midnight and noon both come to 0 and are shown as 12.
                h %= 12;
                if (h == 0) h = 12;
            }
            AppendNumber(out, h, run == 1 ? 1 : 2);
            i += std::min<size_t>(run, 2);
            hourToken = true;
            break;
        }
        case 'n':
            AppendNumber(out, p.minute, run == 1 ? 1 : 2);
            i += std::min<size_t>(run, 2);
            break;
        case 's':
            AppendNumber(out, p.second, run == 1 ? 1 : 2);
            i += std::min<size_t>(run, 2);
            break;
        case 'z':
            if (run >= 3) {
                AppendNumber(out, p.msec, 3);
                i += 3;
            } else {
                AppendNumber(out, p.msec);
                i += 1;
            }
            break;
        case 't':
            AppendDateTime(out, run == 1 ? kShortTime : kLongTime, p, value, depth + 1);
            i += std::min<size_t>(run, 2);
            break;
        case 'a':
            if (StartsWithNoCase(f, i, "am/pm")) {
                bool pm = p.hour >= 12;
                // Shown in the letter case of the format.
                std::string_view word = f.substr(i + (pm ? 3 : 0), 2);
                out.append(word);
                i += 5;
            } else if (StartsWithNoCase(f, i, "a/p")) {
                out.push_back(p.hour >= 12 ? f[i + 2] : f[i]);
                i += 3;
            } else if (StartsWithNoCase(f, i, "ampm")) {
                out += p.hour >= 12 ? kPm : kAm;
                i += 4;
            } else {
                out.push_back(c);
                i += 1;
            }
            break;
        case '/':
            // The date separator is always "-": "yyyy/mm/dd" shows hyphens. A slash has to be
            // quoted to appear.
            out.push_back('-');
            i += 1;
            continue;   // separators keep "h" current for a following "m"
        case ':':
            out.push_back(':');
            i += 1;
            continue;
        default:
            // A trail byte can equal a letter such as "d" or "m" and would be read as a specifier
            // if the two bytes were taken apart.
            if (static_cast<unsigned char>(c) >= 0x81 && i + 1 < f.size()) {
                out.append(f.substr(i, 2));   // a GBK character as it stands
                i += 2;
            } else {
                out.push_back(c);
                i += 1;
                if (c == ' ' || c == '.' || c == '-') continue;
            }
            break;
        }
        // Cases that end in continue skip this line and so keep the flag; those that break set it
        // to whether they wrote an hour.
        lastWasHour = hourToken;
    }
}

} // namespace

std::string FormatFloat(std::string_view format, double value)
{
    // NaN and the infinities have no decimal digits, so they must not reach FromDouble.
    if (format.empty() || std::isnan(value) || std::isinf(value)) return classlib::FloatToStr(value);
    return FormatDecimal(format, FromDouble(value), [value] { return classlib::FloatToStr(value); });
}

std::string FormatCurrency(std::string_view format, classlib::TCurrency value)
{
    return FormatDecimal(format, FromCurrency(value), [value] { return classlib::CurrencyToText(value); });
}

std::string FormatDateTime(std::string_view format, classlib::TDateTime value)
{
    if (format.empty()) return classlib::DateTimeToIsoText(value);
    // Decoded once and handed down through the recursion; the raw value goes along for the day of
    // the week.
    classlib::TDateTimeParts parts = classlib::DecodeDateTime(value);
    std::string out;
    AppendDateTime(out, format, parts, value, 0);
    return out;
}

} // namespace quillmark::pack
