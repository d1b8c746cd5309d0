/*
 * Finds fields by name, gives field conversions a form that does not raise, and converts currency
 * to and from text and doubles. Currency is held as an integer of 1/10000 units, so the text
 * conversions work on integers alone and lose no digits to binary fractions. The Try methods wrap
 * the virtual As methods, so a field class that overrides only the latter gets both forms.
 */
#include "classlib/DataSet.h"

#include <cmath>
#include <limits>

#include "classlib/Gbk.h"

namespace quillmark::classlib {

namespace {

// SameText without allocating: field lookups run once per value in a report's inner loop.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Double-byte characters are compared byte for byte. Their second byte can lie in the
        // range of the ASCII letters, and folding its case would make different characters equal.
        if (IsLeadByte(a, i)) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

constexpr int64_t kUnitsPerOne = 10000;

} // namespace

namespace {
template <class Read>
auto Try(Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const EConvertError &) {
        return std::nullopt;
    }
}
} // namespace

std::optional<int64_t> TField::TryAsInteger() const { return Try([this] { return AsInteger(); }); }
std::optional<double> TField::TryAsFloat() const { return Try([this] { return AsFloat(); }); }
std::optional<TCurrency> TField::TryAsCurrency() const { return Try([this] { return AsCurrency(); }); }
std::optional<TDateTime> TField::TryAsDateTime() const { return Try([this] { return AsDateTime(); }); }

TField *TDataSet::FindField(const std::string &name) const
{
    const int n = FieldCount();
    for (int i = 0; i < n; ++i) {
        TField *field = Fields(i);
        // The first match wins when names repeat, and a null entry is skipped.
        if (field && SameName(field->FieldName(), name))
            return field;
    }
    return nullptr;
}

TField *TDataSet::FieldByName(const std::string &name) const
{
    if (TField *field = FindField(name))
        return field;
    throw EDatabaseError("Field '" + name + "' not found");
}

std::string CurrencyToText(TCurrency value)
{
    const bool negative = value.units < 0;
    // Magnitude as unsigned so that the lowest value does not overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value.units) : static_cast<uint64_t>(value.units);
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / kUnitsPerOne);
    uint64_t frac = magnitude % kUnitsPerOne;
    if (frac != 0) {
        std::string digits = std::to_string(frac);
        // The fraction needs its leading zeros back before the trailing ones are cut: 5 units give
        // "0005" and so "0.0005", while 125000 units give "5000" and so "12.5".
        digits.insert(0, 4 - digits.size(), '0');
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        out += '.';
        out += digits;
    }
    return out;
}

std::optional<TCurrency> TryTextToCurrency(std::string_view text)
{
    const std::string trimmed = Trim(text);
    text = trimmed;
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';

    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t units = 0;
    int digits = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
        units = units * 10 + static_cast<uint64_t>(text[pos] - '0');
        // Checking after each digit keeps both the next step and the later multiplication by 10000
        // within 64 bits, however long the text is.
        if (units > kLimit / kUnitsPerOne)
            return std::nullopt;
    }
    units *= kUnitsPerOne;
    int decimals = 0;
    int roundDigit = -1;       // first digit beyond the fourth decimal
    bool stickyBeyond = false; // any nonzero digit after that one
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        uint64_t scale = kUnitsPerOne / 10;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++decimals) {
            const int d = text[pos] - '0';
            if (decimals < 4) {
                // The scale falls from 1000 to 1 over four decimals: "1.23" gives 10000 + 2000 +
                // 300 = 12300 units.
                units += static_cast<uint64_t>(d) * scale;
                scale /= 10;
            } else if (decimals == 4) {
                roundDigit = d;
            } else if (d != 0) {
                stickyBeyond = true;
            }
        }
    }
    // Anything left over makes the text malformed, and at least one digit is required: "5." and
    // ".5" are read, "." and "-" are not.
    if (pos != text.size() || digits + decimals == 0)
        return std::nullopt;
    // An exact half goes to the even unit: "0.00005" gives 0 and "0.00015" gives 2 units. A
    // nonzero digit further on makes it more than half, so "0.000051" gives 1.
    if (roundDigit > 5 || (roundDigit == 5 && (stickyBeyond || units % 2 == 1)))
        ++units;
    // The limit is the same for both signs, so the negation below cannot overflow.
    if (units > kLimit)
        return std::nullopt;
    const int64_t signedUnits = static_cast<int64_t>(units);
    return TCurrency{negative ? -signedUnits : signedUnits};
}

std::optional<TCurrency> TryDoubleToCurrency(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double scaled = std::nearbyint(value * static_cast<double>(kUnitsPerOne));
    // 2^63 is exactly representable; everything below it fits.
    if (scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
        return std::nullopt;
    return TCurrency{static_cast<int64_t>(scaled)};
}

} // namespace quillmark::classlib
