#include "pack/DisplayFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "classlib/DateUtils.h"
#include "classlib/NumberText.h"

namespace quillmark::pack {

namespace {

// value = 0.digits * 10^exponent; digits has no leading or trailing zeros; empty = zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool IsZero() const { return digits.empty(); }
};

void Normalize(Decimal &d)
{
    size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    d.digits.erase(0, lead);
    d.exponent -= static_cast<int>(lead);
    size_t last = d.digits.find_last_not_of('0');
    d.digits.resize(last + 1);
}

// Doubles carry 15 significant decimal digits, as the class library shows them.
Decimal FromDouble(double value)
{
    Decimal d;
    d.negative = value < 0;
    if (value == 0) return d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]XX
    d.digits.push_back(buf[0]);
    const char *p = buf + 2;
    while (*p != 'e') d.digits.push_back(*p++);
    d.exponent = std::atoi(p + 1) + 1;
    Normalize(d);
    return d;
}

Decimal FromCurrency(classlib::TCurrency value)
{
    Decimal d;
    d.negative = value.units < 0;
    uint64_t magnitude = value.units < 0 ? 0 - static_cast<uint64_t>(value.units)
                                         : static_cast<uint64_t>(value.units);
    if (magnitude == 0) return d;
    d.digits = std::to_string(magnitude);
    d.exponent = static_cast<int>(d.digits.size()) - 4;
    Normalize(d);
    return d;
}

// Keeps `keep` digits (half away from zero).
void RoundDigits(Decimal &d, int keep)
{
    if (d.IsZero() || keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    Normalize(d);
}

void RoundToDecimals(Decimal &d, int decimals) { RoundDigits(d, d.exponent + decimals); }

// Digit at decimal position `pos` (0 = first digit before the point is pos exponent-1).
char DigitAt(const Decimal &d, int index)   // index into the digit string, may be out of range
{
    if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[static_cast<size_t>(index)];
}

std::vector<std::string_view> SplitSections(std::string_view format)
{
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
            if (sections.size() == 2) break;   // the third section runs to the end
        }
    }
    if (sections.size() < 3) sections.push_back(format.substr(start));
    if (sections.size() > 3) sections.resize(3);
    return sections;
}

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
};

SectionInfo Analyze(std::string_view s)
{
    SectionInfo info;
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
            continue;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++info.maxDec;
                if (c == '0') info.minDec = info.maxDec;
            } else {
                ++info.intPlaceholders;
                if (c == '0') sawZero = true;
                if (sawZero) ++info.minInt;
            }
        } else if (c == '.') {
            if (!afterPoint) {
                afterPoint = true;
                info.hasPoint = true;
            }
        } else if (c == ',') {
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
std::string Apply(std::string_view s, const SectionInfo &info, const Decimal &rounded, int exp10)
{
    // Integer and fraction digit strings.
    std::string intDigits, fracDigits;
    if (info.scientific) {
        int n = info.intPlaceholders > 0 ? info.intPlaceholders : 1;
        for (int i = 0; i < n; ++i) intDigits.push_back(DigitAt(rounded, i));
        if (rounded.IsZero()) intDigits.assign(static_cast<size_t>(info.minInt > 0 ? info.minInt : 1), '0');
        for (int i = 0; i < info.maxDec; ++i) fracDigits.push_back(DigitAt(rounded, n + i));
        if (info.intPlaceholders == 0) intDigits.clear();
        // Scientific integer part: leading zeros only as far as "0" placeholders ask.
        while (intDigits.size() > 1 && intDigits[0] == '0' && static_cast<int>(intDigits.size()) > info.minInt)
            intDigits.erase(0, 1);
    } else {
        for (int i = 0; i < rounded.exponent; ++i) intDigits.push_back(DigitAt(rounded, i));
        for (int i = 0; i < info.maxDec; ++i) fracDigits.push_back(DigitAt(rounded, rounded.exponent + i));
        if (static_cast<int>(intDigits.size()) < info.minInt)
            intDigits.insert(0, static_cast<size_t>(info.minInt) - intDigits.size(), '0');
    }
    while (static_cast<int>(fracDigits.size()) > info.minDec && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();

    std::string out;
    char quote = 0;
    bool afterPoint = false;
    bool expDone = false;
    int intSeen = 0;
    int fracSeen = 0;
    const int intCount = static_cast<int>(intDigits.size());
    // Index of the next integer digit to write.
    int nextInt = 0;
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
            out.push_back(c);
            continue;
        }
        if (c == '0' || c == '#') {
            if (!afterPoint) {
                ++intSeen;
                // Placeholder k from the right takes digit intCount - k; the first takes the rest.
                int k = info.intPlaceholders - intSeen + 1;
                emitInt(std::max(0, intCount - k + 1));
                if (intSeen == info.intPlaceholders) emitInt(intCount);
            } else {
                if (fracSeen < static_cast<int>(fracDigits.size())) out.push_back(fracDigits[static_cast<size_t>(fracSeen)]);
                ++fracSeen;
            }
        } else if (c == '.') {
            if (!afterPoint) {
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
            std::string e = std::to_string(std::abs(exp10));
            if (static_cast<int>(e.size()) < info.expDigits) e.insert(0, static_cast<size_t>(info.expDigits) - e.size(), '0');
            out += e;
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

std::string FormatDecimal(std::string_view format, const Decimal &value, const std::string &defaultText)
{
    if (format.empty()) return defaultText;
    std::vector<std::string_view> sections = SplitSections(format);
    auto present = [&](size_t i) { return i < sections.size() && !sections[i].empty(); };

    size_t index = 0;
    bool sign = false;
    if (value.IsZero()) {
        index = present(2) ? 2 : 0;
    } else if (value.negative) {
        if (present(1)) index = 1;
        else sign = true;
    }
    if (sections[index].empty()) return defaultText;

    auto render = [&](size_t idx, const Decimal &v, bool withSign, bool &roundedToZero) {
        SectionInfo info = Analyze(sections[idx]);
        Decimal r = v;
        int exp10 = 0;
        if (info.scientific) {
            int n = info.intPlaceholders > 0 ? info.intPlaceholders : 1;
            RoundDigits(r, n + info.maxDec);
            if (!r.IsZero()) exp10 = r.exponent - n;
        } else {
            RoundToDecimals(r, info.maxDec);
        }
        roundedToZero = r.IsZero();
        std::string text = Apply(sections[idx], info, r, exp10);
        return withSign && !roundedToZero ? "-" + text : text;
    };

    bool zero = false;
    std::string text = render(index, value, sign, zero);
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
constexpr const char *kLongDate = "yyyy'年'm'月'd'日'";
constexpr const char *kShortTime = "hh:nn";
constexpr const char *kLongTime = "hh:nn:ss";
constexpr const char *kAm = "上午";
constexpr const char *kPm = "下午";

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool StartsWithNoCase(std::string_view s, size_t at, std::string_view word)
{
    if (s.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(s[at + i]) != word[i]) return false;
    return true;
}

std::string Pad2(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

void AppendDateTime(std::string &out, std::string_view f, const classlib::TDateTimeParts &p,
                    double value, int depth)
{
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
    bool lastWasHour = false;
    size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        char lc = Lower(c);
        size_t run = 1;
        while (i + run < f.size() && Lower(f[i + run]) == lc) ++run;
        bool hourToken = false;
        switch (lc) {
        case '"':
        case '\'': {
            size_t end = f.find(c, i + 1);
            if (end == std::string_view::npos) end = f.size();
            out.append(f.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        case 'c':
            AppendDateTime(out, kShortDate, p, value, depth + 1);
            if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.msec != 0) {
                out.push_back(' ');
                AppendDateTime(out, kLongTime, p, value, depth + 1);
            }
            i += 1;
            lastWasHour = false;
            continue;
        case 'y':
            if (run <= 2) out += Pad2(p.year % 100);
            else {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%04d", p.year);
                out += buf;
            }
            i += run;
            break;
        case 'm':
            if (lastWasHour) {
                out += run == 1 ? std::to_string(p.minute) : Pad2(p.minute);
                i += std::min<size_t>(run, 2);
            } else {
                if (run == 1) out += std::to_string(p.month);
                else if (run == 2) out += Pad2(p.month);
                else out += kMonthNames[(p.month - 1) % 12];
                i += std::min<size_t>(run, 4);
            }
            break;
        case 'd': {
            int dow = classlib::DayOfWeek(value) - 1;
            if (run == 1) out += std::to_string(p.day);
            else if (run == 2) out += Pad2(p.day);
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
                h %= 12;
                if (h == 0) h = 12;
            }
            out += run == 1 ? std::to_string(h) : Pad2(h);
            i += std::min<size_t>(run, 2);
            hourToken = true;
            break;
        }
        case 'n':
            out += run == 1 ? std::to_string(p.minute) : Pad2(p.minute);
            i += std::min<size_t>(run, 2);
            break;
        case 's':
            out += run == 1 ? std::to_string(p.second) : Pad2(p.second);
            i += std::min<size_t>(run, 2);
            break;
        case 'z':
            if (run >= 3) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%03d", p.msec);
                out += buf;
                i += 3;
            } else {
                out += std::to_string(p.msec);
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
            out.push_back('-');
            i += 1;
            continue;   // separators keep "h" current for a following "m"
        case ':':
            out.push_back(':');
            i += 1;
            continue;
        default:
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
        lastWasHour = hourToken;
    }
}

} // namespace

std::string FormatFloat(std::string_view format, double value)
{
    if (format.empty() || std::isnan(value) || std::isinf(value)) return classlib::FloatToStr(value);
    return FormatDecimal(format, FromDouble(value), classlib::FloatToStr(value));
}

std::string FormatCurrency(std::string_view format, classlib::TCurrency value)
{
    return FormatDecimal(format, FromCurrency(value), classlib::CurrencyToText(value));
}

std::string FormatDateTime(std::string_view format, classlib::TDateTime value)
{
    if (format.empty()) return classlib::DateTimeToIsoText(value);
    classlib::TDateTimeParts parts = classlib::DecodeDateTime(value);
    std::string out;
    AppendDateTime(out, format, parts, value, 0);
    return out;
}

} // namespace quillmark::pack
