/*
 * Keeps records in typed columns in memory and reads them through a cursor, with field objects
 * that convert the stored value to the type the caller asks for. A record is known by its storage
 * index; order_ lists these indexes in cursor order and positionOf_ is the inverse, so a sort
 * moves no values. A read goes from a field through CurrentRecord, which turns the cursor position
 * into a storage index, to the column. TMemDataSet converts new values into scratch columns before
 * touching the real ones. Moving the cursor needs an open data set, while fields and records can
 * be added to a closed one.
 */
#include "classlib/MemDataSet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "classlib/DateUtils.h"
#include "classlib/Gbk.h"
#include "classlib/NumberText.h"

namespace quillmark::classlib {

// Writes over the old bytes when the new text is no longer than the old one, otherwise appends to
// the buffer and points the span there. Bytes left behind by a move are not reused, so repeated
// growing edits enlarge the buffer.
void TBufferedDataSet::TTexts::Set(size_t i, std::string_view text)
{
    if (!text.empty() && text.data() >= bytes_.data() && text.data() < bytes_.data() + bytes_.size()) {
        const std::string copy(text);   // a value of this column: copied before the buffer moves
        Set(i, copy);
        return;
    }
    // A span packs the offset above the low 24 bits and the length into them. With 10 bytes at
    // offset 100, storing 4 bytes keeps offset 100 and sets length 4; a later 6-byte text no
    // longer fits those 4 and is appended.
    const uint64_t old = spans_[i];
    const size_t oldLength = old & kLong;
    // kLong in the length bits is a marker and not a size, so a value stored in the long form is
    // never overwritten in place.
    if (text.size() <= oldLength && oldLength != kLong) {
        // A value that fits where the old one was stays there (edits do not grow the buffer).
        if (!text.empty())   // an empty view may carry no address at all
            std::memcpy(bytes_.data() + (old >> kLengthBits), text.data(), text.size());
        spans_[i] = text.empty() ? 0 : (old & ~kLong) | text.size();
        return;
    }
    // The offset must be taken before anything is appended, as it is where the new value will
    // begin.
    const uint64_t offset = bytes_.size();
    // From 16777215 bytes on, the length does not fit the span: eight bytes of length go in first,
    // then the text. The span points at the length, which is the layout operator[] reads back.
    if (text.size() >= kLong) {
        const uint64_t length = text.size();
        bytes_.append(reinterpret_cast<const char *>(&length), sizeof length);
        spans_[i] = offset << kLengthBits | kLong;
    } else {
        spans_[i] = offset << kLengthBits | text.size();
    }
    bytes_.append(text);
}

namespace {

using TColumn = TBufferedDataSet::TColumn;

const char *TypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString: return "String";
    case TFieldType::ftInteger: return "Integer";
    case TFieldType::ftFloat: return "Float";
    case TFieldType::ftCurrency: return "Currency";
    case TFieldType::ftDateTime: return "DateTime";
    case TFieldType::ftBoolean: return "Boolean";
    }
    return "Unknown";
}

// Marked noreturn like the two helpers below it, so callers may end in one of them without a
// return statement.
[[noreturn]] void ClosedError()
{
    throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

[[noreturn]] void CannotConvert(const std::string &fieldName, const char *typeName)
{
    throw EConvertError("Field '" + fieldName + "' cannot be read as " + typeName);
}

[[noreturn]] void NotValid(const std::string &text, const char *what)
{
    throw EConvertError("'" + text + "' is not a valid " + what);
}

// Currency is kept as whole units of 1/10000 and a boolean as 0 or 1, so both share the integer
// vector. Together with UsesReals this decides which vector of a column exists; a type in neither
// is text.
bool UsesInts(TFieldType t)
{
    return t == TFieldType::ftInteger || t == TFieldType::ftCurrency || t == TFieldType::ftBoolean;
}

bool UsesReals(TFieldType t)
{
    return t == TFieldType::ftFloat || t == TFieldType::ftDateTime;
}

// Grows only the null flags and the one vector that belongs to the column's type; the other
// vectors stay empty, so indexing them would be out of range. New records start as null.
void ResizeColumn(TColumn &c, size_t n)
{
    c.nulls.resize(n, 1);
    if (UsesInts(c.type))
        c.ints.resize(n, 0);
    else if (UsesReals(c.type))
        c.reals.resize(n, 0.0);
    else
        c.texts.resize(n);
}

// The class library's text-to-Boolean: the first letter decides.
std::optional<bool> TextToBoolean(const std::string &text)
{
    const std::string t = Trim(text);
    // Empty or blank text counts as false and not as a failed conversion.
    if (t.empty())
        return false;
    switch (t[0]) {
    case 'Y': case 'y': case 'T': case 't': case '1': return true;
    case 'N': case 'n': case 'F': case 'f': case '0': return false;
    default: return std::nullopt;
    }
}

// Gives nothing for NaN, infinities and values outside 64 bits. Halves follow the current rounding
// mode, by default to even: 2.5 gives 2 and 3.5 gives 4.
std::optional<int64_t> DoubleToInt64(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = std::nearbyint(v);
    // The upper bound is 2^63, which a double holds exactly but int64_t does not, hence >=. The
    // lower bound -2^63 is itself a valid int64_t, hence a plain <.
    if (r >= 9223372036854775808.0 || r < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<int64_t>(r);
}

std::optional<TCurrency> IntToCurrency(int64_t v)
{
    // Checked before multiplying, because signed overflow is undefined behaviour.
    if (v > std::numeric_limits<int64_t>::max() / 10000 || v < std::numeric_limits<int64_t>::min() / 10000)
        return std::nullopt;
    return TCurrency{v * 10000};
}

// A text read as each field type reads it; a text that does not convert is not valid.
int64_t TextAsInteger(const std::string &text)
{
    if (auto v = TryStrToInt64(text))
        return *v;
    NotValid(text, "integer value");
}

double TextAsFloat(const std::string &text)
{
    if (auto v = TryStrToFloat(text))
        return *v;
    NotValid(text, "floating point value");
}

TCurrency TextAsCurrency(const std::string &text)
{
    if (auto v = TryTextToCurrency(text))
        return *v;
    NotValid(text, "currency value");
}

TDateTime TextAsDateTime(const std::string &text)
{
    if (auto v = TryIsoToDateTime(text))
        return *v;
    NotValid(text, "date and time");
}

bool TextAsBoolean(const std::string &text)
{
    if (auto v = TextToBoolean(text))
        return *v;
    NotValid(text, "boolean value");
}

// Works on the integer units so that no precision is lost through a double: 2.5 is 25000 units,
// quotient 2 and remainder 5000, and stays 2, while 3.5 becomes 4.
int64_t RoundCurrencyToInt(TCurrency c)
{
    // Half to even on the whole units.
    int64_t q = c.units / 10000;
    // The remainder takes the sign of the units, so negative amounts need their own branch: -15000
    // gives -1 and -5000, and the odd quotient moves to -2.
    const int64_t r = c.units % 10000;
    if (r > 5000 || (r == 5000 && q % 2 != 0))
        ++q;
    else if (r < -5000 || (r == -5000 && q % 2 != 0))
        --q;
    return q;
}

// Holds no value itself: each read looks up the column by index and the record under the cursor,
// so one field object serves every record and survives a change of storage. A null value, or no
// current record, reads as zero, false or empty text; the As methods raise when a value does not
// convert, and the Try methods return nullopt instead.
class TBufferedField final : public TField {
public:
    TBufferedField(const TBufferedDataSet *dataSet, const TColumn &column, int index)
        : TField(column.name, column.type, index), dataSet_(dataSet) {}

    // Also true when the data set is closed or has no record, so it does not by itself prove that
    // a record is there.
    bool IsNull() const override
    {
        const std::ptrdiff_t r = dataSet_->CurrentRecord();
        return r < 0 || Col().nulls[static_cast<size_t>(r)] != 0;
    }

    std::string AsString() const override
    {
        const std::ptrdiff_t r = Record();
        if (r < 0)
            return {};
        const TColumn &c = Col();
        switch (c.type) {
        case TFieldType::ftString: return std::string(c.texts[r]);
        case TFieldType::ftInteger: return std::to_string(c.ints[r]);
        case TFieldType::ftFloat: return FloatToStr(c.reals[r]);
        case TFieldType::ftCurrency: return CurrencyToText(TCurrency{c.ints[r]});
        case TFieldType::ftDateTime: return DateTimeToIsoText(c.reals[r]);
        case TFieldType::ftBoolean: return c.ints[r] ? "True" : "False";
        }
        return {};
    }

    int64_t AsInteger() const override
    {
        const std::ptrdiff_t r = Record();
        if (r < 0)
            return 0;
        const TColumn &c = Col();
        switch (c.type) {
        case TFieldType::ftString: return TextAsInteger(std::string(c.texts[r]));
        case TFieldType::ftInteger:
        case TFieldType::ftBoolean: return c.ints[r];
        case TFieldType::ftFloat:
            if (auto v = DoubleToInt64(c.reals[r]))
                return *v;
            // NotValid does not return, so control cannot fall into the currency case below.
            NotValid(FloatToStr(c.reals[r]), "integer value");
        case TFieldType::ftCurrency: return RoundCurrencyToInt(TCurrency{c.ints[r]});
        // A date-time has no integer reading; leaving the switch leads to the error after it.
        case TFieldType::ftDateTime: break;
        }
        CannotConvert(FieldName(), "Integer");
    }

    double AsFloat() const override
    {
        const std::ptrdiff_t r = Record();
        if (r < 0)
            return 0;
        const TColumn &c = Col();
        switch (c.type) {
        case TFieldType::ftString: return TextAsFloat(std::string(c.texts[r]));
        case TFieldType::ftInteger:
        case TFieldType::ftBoolean: return static_cast<double>(c.ints[r]);
        case TFieldType::ftFloat:
        case TFieldType::ftDateTime: return c.reals[r];
        case TFieldType::ftCurrency: return TCurrency{c.ints[r]}.ToDouble();
        }
        return 0;
    }

    TCurrency AsCurrency() const override
    {
        const std::ptrdiff_t r = Record();
        if (r < 0)
            return {};
        const TColumn &c = Col();
        // Stays empty when an integer or real is outside the currency range; the check after the
        // switch then raises with the value's own text.
        std::optional<TCurrency> v;
        switch (c.type) {
        case TFieldType::ftString: return TextAsCurrency(std::string(c.texts[r]));
        case TFieldType::ftInteger: v = IntToCurrency(c.ints[r]); break;
        case TFieldType::ftFloat:
        case TFieldType::ftDateTime: v = TryDoubleToCurrency(c.reals[r]); break;
        case TFieldType::ftCurrency: return TCurrency{c.ints[r]};
        case TFieldType::ftBoolean: CannotConvert(FieldName(), "Currency");
        }
        if (!v)
            NotValid(AsString(), "currency value");
        return *v;
    }

    TDateTime AsDateTime() const override
    {
        const std::ptrdiff_t r = Record();
        if (r < 0)
            return 0;
        const TColumn &c = Col();
        switch (c.type) {
        case TFieldType::ftString: return TextAsDateTime(std::string(c.texts[r]));
        // A number is taken as a count of days, the unit in which date-times are stored.
        case TFieldType::ftInteger: return static_cast<double>(c.ints[r]);
        case TFieldType::ftFloat:
        case TFieldType::ftDateTime: return c.reals[r];
        case TFieldType::ftCurrency: return TCurrency{c.ints[r]}.ToDouble();
        case TFieldType::ftBoolean: break;
        }
        CannotConvert(FieldName(), "DateTime");
    }

    bool AsBoolean() const override
    {
        const std::ptrdiff_t r = Record();
        if (r < 0)
            return false;
        const TColumn &c = Col();
        switch (c.type) {
        case TFieldType::ftString: return TextAsBoolean(std::string(c.texts[r]));
        // Currency compares its raw units, so 0.0001 is already true.
        case TFieldType::ftInteger:
        case TFieldType::ftCurrency:
        case TFieldType::ftBoolean: return c.ints[r] != 0;
        case TFieldType::ftFloat: return c.reals[r] != 0;
        case TFieldType::ftDateTime: break;
        }
        CannotConvert(FieldName(), "Boolean");
    }

    // Null gives 0 and not nullopt: an empty result means that the value failed to convert. The
    // other Try methods keep the same rule.
    std::optional<int64_t> TryAsInteger() const override
    {
        const std::ptrdiff_t r = Record();
        if (r < 0)
            return 0;
        const TColumn &c = Col();
        switch (c.type) {
        case TFieldType::ftString: return TryStrToInt64(c.texts[r]);
        case TFieldType::ftInteger:
        case TFieldType::ftBoolean: return c.ints[r];
        case TFieldType::ftFloat: return DoubleToInt64(c.reals[r]);
        case TFieldType::ftCurrency: return RoundCurrencyToInt(TCurrency{c.ints[r]});
        case TFieldType::ftDateTime: break;
        }
        return std::nullopt;
    }

    std::optional<double> TryAsFloat() const override
    {
        const std::ptrdiff_t r = Record();
        // Text is the only type for which AsFloat can raise, so it alone is read here.
        if (r >= 0 && Col().type == TFieldType::ftString)
            return TryStrToFloat(Col().texts[r]);
        return AsFloat();   // raises only for text
    }

    std::optional<TCurrency> TryAsCurrency() const override
    {
        const std::ptrdiff_t r = Record();
        if (r < 0)
            return TCurrency{};
        const TColumn &c = Col();
        switch (c.type) {
        case TFieldType::ftString: return TryTextToCurrency(c.texts[r]);
        case TFieldType::ftInteger: return IntToCurrency(c.ints[r]);
        case TFieldType::ftFloat:
        case TFieldType::ftDateTime: return TryDoubleToCurrency(c.reals[r]);
        case TFieldType::ftCurrency: return TCurrency{c.ints[r]};
        case TFieldType::ftBoolean: break;
        }
        return std::nullopt;
    }

    std::optional<TDateTime> TryAsDateTime() const override
    {
        const std::ptrdiff_t r = Record();
        if (r < 0)
            return 0.0;
        const TColumn &c = Col();
        switch (c.type) {
        case TFieldType::ftString: return TryIsoToDateTime(c.texts[r]);
        case TFieldType::ftBoolean: break;
        default: return AsDateTime();   // raises only for text and booleans
        }
        return std::nullopt;
    }

    // Text is added straight from the column's buffer, which saves the temporary string that
    // AsString would build.
    void AppendString(std::string &out) const override
    {
        const std::ptrdiff_t r = Record();
        if (r >= 0 && Col().type == TFieldType::ftString)
            out += Col().texts[r];
        else
            out += AsString();
    }

    // True for null, for no record and for empty text; a number is never empty, not even 0. It
    // builds no string to find out.
    bool TextIsEmpty() const override
    {
        const std::ptrdiff_t r = Record();
        return r < 0 || (Col().type == TFieldType::ftString && Col().texts[r].empty());
    }

private:
    // Looked up on every call and not kept, because ReplaceStorage can swap the column while this
    // field object lives on.
    const TColumn &Col() const { return dataSet_->Column(Index()); }
    // The record under the cursor, or -1 when the value is null or there is none.
    std::ptrdiff_t Record() const
    {
        const std::ptrdiff_t r = dataSet_->CurrentRecord();
        return r < 0 || Col().nulls[static_cast<size_t>(r)] ? -1 : r;
    }

    const TBufferedDataSet *dataSet_;
};

// Strips one pair of [brackets] around a whole name (a "]" that is the trail byte of a
// double-byte character does not count).
std::string Unbracket(const std::string &name)
{
    // Two bytes are the least that can hold both brackets; "[]" passes and gives an empty name,
    // which ParseSortText rejects.
    if (name.size() < 2 || name[0] != '[')
        return name;
    size_t last = 0;
    // Steps by whole characters, so last ends at the start of the final character. For "[Name]"
    // that is 5, the last byte; if the final character is double-byte, last falls short of the
    // last byte and the name is left as it is.
    for (size_t i = 0; i < name.size(); i += CharLength(name, i))
        last = i;
    if (last != name.size() - 1 || name[last] != ']')
        return name;
    return Trim(std::string_view(name).substr(1, name.size() - 2));
}

// Three-way comparison of two records by storage index: nulls equal each other and come before any
// value.
int CompareValues(const TColumn &c, size_t a, size_t b)
{
    const bool na = c.nulls[a] != 0, nb = c.nulls[b] != 0;
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (UsesInts(c.type))
        return c.ints[a] < c.ints[b] ? -1 : (c.ints[a] > c.ints[b] ? 1 : 0);
    if (UsesReals(c.type)) {
        const double x = c.reals[a], y = c.reals[b];
        // NaN is placed after every number and equal to itself. Without this the comparison would
        // not be a consistent order, which std::stable_sort requires.
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) == std::isnan(y) ? 0 : (std::isnan(x) ? 1 : -1);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Bytes compare as unsigned, so double-byte characters, whose lead byte is above 0x80, come
    // after ASCII.
    const int r = c.texts[a].compare(c.texts[b]);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace

std::vector<TSortKey> ParseSortText(const TDataSet &dataSet, const std::string &sortText)
{
    std::vector<TSortKey> keys;
    size_t start = 0;
    while (start <= sortText.size()) {
        // A plain byte search works on GBK text, since trail bytes start at 0x40 and so can be
        // neither a comma nor a blank.
        size_t comma = sortText.find(',', start);
        if (comma == std::string::npos)
            comma = sortText.size();
        std::string entry = Trim(std::string_view(sortText).substr(start, comma - start));
        start = comma + 1;
        // Empty entries are skipped, so "Name,,Date" and a trailing comma are accepted.
        if (entry.empty()) {
            if (comma == sortText.size())
                break;
            continue;
        }
        TSortKey key;
        std::string name = entry;
        // Only the last word can be a direction. "Order Date" keeps both words as the name, "Order
        // Date DESC" loses the third, and "[Order Desc]" stays whole because its last word is
        // "Desc]".
        const size_t blank = entry.find_last_of(" \t");
        if (blank != std::string::npos) {
            const std::string word = entry.substr(blank + 1);
            if (SameText(word, "ASC") || SameText(word, "DESC")) {
                key.descending = SameText(word, "DESC");
                name = Trim(std::string_view(entry).substr(0, blank));
            }
        }
        name = Unbracket(name);
        // Reached by entries such as "[]" or "[ ] DESC", which have text but no name.
        if (name.empty())
            throw EDatabaseError("Sort entry '" + entry + "' names no field");
        const TField *field = dataSet.FindField(name);
        if (!field)
            throw EDatabaseError("Sort field '" + name + "' not found");
        key.fieldIndex = field->Index();
        keys.push_back(key);
    }
    return keys;
}

// Converts by the column's type and writes only once the conversion has succeeded, so a value that
// raises leaves both the old value and its null flag. The column must already reach as far as
// record.
void StoreFieldValue(TColumn &c, size_t record, const TFieldValue &value)
{
    const auto &v = value.Value();
    if (value.IsNull()) {
        // Only the flag changes; the old value stays in its vector, so readers must check nulls
        // first.
        c.nulls[record] = 1;
        return;
    }
    // Exactly one of these pointers is set, because null has already returned. The text case
    // relies on this when its last branch dereferences boolean unchecked.
    const std::string *text = std::get_if<std::string>(&v);
    const int64_t *integer = std::get_if<int64_t>(&v);
    const double *real = std::get_if<double>(&v);
    const TCurrency *currency = std::get_if<TCurrency>(&v);
    const bool *boolean = std::get_if<bool>(&v);
    // Used when no branch accepts the value's type or a number is out of range; text that does not
    // parse raises earlier with its own message.
    auto reject = [&]() -> void {
        throw EConvertError("Value cannot be stored in " + std::string(TypeName(c.type)) + " field '" + c.name + "'");
    };

    switch (c.type) {
    case TFieldType::ftString:
        if (text)
            c.texts.Set(record, *text);
        else if (integer)
            c.texts.Set(record, std::to_string(*integer));
        else if (real)
            c.texts.Set(record, FloatToStr(*real));
        else if (currency)
            c.texts.Set(record, CurrencyToText(*currency));
        else
            c.texts.Set(record, *boolean ? "True" : "False");
        break;
    case TFieldType::ftInteger: {
        std::optional<int64_t> r;
        if (text) {
            r = TextAsInteger(*text);
        } else if (integer) {
            r = *integer;
        } else if (real) {
            r = DoubleToInt64(*real);
        } else if (currency) {
            r = RoundCurrencyToInt(*currency);
        }
        // Empty for a boolean, which an integer field does not take, and for a real that is not
        // finite or exceeds 64 bits.
        if (!r)
            reject();
        c.ints[record] = *r;
        break;
    }
    case TFieldType::ftFloat:
    case TFieldType::ftDateTime: {
        std::optional<double> r;
        if (text) {
            r = c.type == TFieldType::ftFloat ? TextAsFloat(*text) : TextAsDateTime(*text);
        } else if (integer) {
            r = static_cast<double>(*integer);
        } else if (real) {
            r = *real;
        } else if (currency) {
            r = currency->ToDouble();
        }
        if (!r)
            reject();
        c.reals[record] = *r;
        break;
    }
    case TFieldType::ftCurrency: {
        std::optional<TCurrency> r;
        if (text) {
            r = TextAsCurrency(*text);
        } else if (integer) {
            r = IntToCurrency(*integer);
        } else if (real) {
            r = TryDoubleToCurrency(*real);
        } else if (currency) {
            r = *currency;
        }
        if (!r)
            reject();
        c.ints[record] = r->units;
        break;
    }
    case TFieldType::ftBoolean: {
        std::optional<bool> r;
        if (text) {
            r = TextAsBoolean(*text);
        } else if (integer) {
            r = *integer != 0;
        } else if (boolean) {
            r = *boolean;
        }
        // Reals and currency amounts have no branch above, so they end here.
        if (!r)
            reject();
        c.ints[record] = *r ? 1 : 0;
        break;
    }
    }
    // Cleared last, after every step that can raise.
    c.nulls[record] = 0;
}

// ---- TBufferedDataSet ----

TBufferedDataSet::TBufferedDataSet() = default;
TBufferedDataSet::~TBufferedDataSet() = default;

// active_ is set only after DoOpen, so an exception there leaves the data set closed, and a
// SetOrder made during loading does not try to move the cursor.
void TBufferedDataSet::Open()
{
    if (active_)
        return;
    DoOpen();
    active_ = true;
    First();
}

// Resets the cursor but drops no columns or records itself; what DoClose leaves is there again
// after the next Open.
void TBufferedDataSet::Close()
{
    if (!active_)
        return;
    DoClose();
    active_ = false;
    current_ = -1;
    bof_ = eof_ = true;
}

void TBufferedDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TBufferedDataSet::First()
{
    if (!active_)
        ClosedError();
    // On an empty data set the cursor is -1 and both bof_ and eof_ are true, so a loop that tests
    // Eof does not run.
    current_ = recordCount_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = recordCount_ == 0;
}

void TBufferedDataSet::Next()
{
    if (!active_)
        ClosedError();
    if (eof_)
        return;
    if (static_cast<size_t>(current_ + 1) < recordCount_) {
        ++current_;
        bof_ = false;
    } else {
        // The cursor stays on the last record when the end is reached, so fields go on reading
        // that record and a write would change it.
        eof_ = true;
    }
}

// Mirror of Next: moving before the first record only sets bof_. After running past the end of
// three records the cursor is still on the third, so Prior goes to the second.
void TBufferedDataSet::Prior()
{
    if (!active_)
        ClosedError();
    if (bof_)
        return;
    if (current_ > 0) {
        --current_;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void TBufferedDataSet::Last()
{
    if (!active_)
        ClosedError();
    current_ = static_cast<std::ptrdiff_t>(recordCount_) - 1;
    // Set at once, although the cursor stands on a real record; a backward loop must therefore
    // test Bof.
    eof_ = true;
    bof_ = recordCount_ == 0;
}

// Zero while closed even if records are stored; StoredRecords gives the number regardless.
int TBufferedDataSet::RecordCount() const
{
    return active_ ? static_cast<int>(recordCount_) : 0;
}

int TBufferedDataSet::RecNo() const
{
    return active_ && current_ >= 0 ? static_cast<int>(current_ + 1) : 0;
}

void TBufferedDataSet::SetRecNo(int recNo)
{
    if (!active_)
        ClosedError();
    if (recNo < 1 || static_cast<size_t>(recNo) > recordCount_)
        throw EDatabaseError("Record number " + std::to_string(recNo) + " out of range");
    current_ = recNo - 1;
    // A direct jump clears both flags, even when it lands on the first or last record.
    bof_ = eof_ = false;
}

TField *TBufferedDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError("Field index out of range (" + std::to_string(index) + ")");
    return fields_[static_cast<size_t>(index)].get();
}

TBookmark TBufferedDataSet::GetBookmark() const
{
    if (!active_ || current_ < 0)
        return 0;
    // Storage index 4 gives 10, or 11 when the cursor has run past the end. Adding 1 to the index
    // keeps 0 free for "no record", and using the storage index keeps the bookmark valid after a
    // sort.
    return static_cast<TBookmark>(order_[current_] + 1) * 2 + (eof_ ? 1 : 0);
}

void TBufferedDataSet::GotoBookmark(TBookmark bookmark)
{
    if (!active_)
        ClosedError();
    if (bookmark == 0) {
        First();
        return;
    }
    // Undoes the packing: 11 / 2 - 1 is 4, and the odd bit brings back eof_. A bookmark of 1 gives
    // -1 and is refused.
    const TBookmark record = bookmark / 2 - 1;
    if (bookmark < 0 || record < 0 || static_cast<uint64_t>(record) >= recordCount_)
        throw EDatabaseError("Record not found");
    current_ = static_cast<std::ptrdiff_t>(positionOf_[static_cast<size_t>(record)]);
    eof_ = (bookmark & 1) != 0;
    bof_ = false;
}

void TBufferedDataSet::MakeField(int index)
{
    fields_[static_cast<size_t>(index)] =
        std::make_unique<TBufferedField>(this, *columns_[static_cast<size_t>(index)], index);
}

// Shared way to load or clear everything. The cursor goes to the first record, or to none while
// closed.
void TBufferedDataSet::ReplaceStorage(std::vector<std::unique_ptr<TColumn>> columns, size_t recordCount,
                                      std::vector<size_t> order)
{
    for (auto &c : columns)
        ResizeColumn(*c, recordCount);
    // An order of the wrong length, such as the empty default, is replaced by storage order. One
    // of the right length is used as it is and must be a permutation.
    if (order.size() != recordCount) {
        order.resize(recordCount);
        std::iota(order.begin(), order.end(), size_t{0});
    }
    // Field objects stay valid (callers may hold them) while name and type are unchanged.
    std::vector<std::unique_ptr<TField>> fields(columns.size());
    for (size_t i = 0; i < columns.size() && i < fields_.size(); ++i)
        if (fields_[i]->FieldName() == columns[i]->name && fields_[i]->DataType() == columns[i]->type)
            fields[i] = std::move(fields_[i]);
    columns_ = std::move(columns);
    fields_ = std::move(fields);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (!fields_[i])
            MakeField(static_cast<int>(i));
    // Must be set before SetOrder, whose call to First reads it.
    recordCount_ = recordCount;
    SetOrder(std::move(order));
}

int TBufferedDataSet::AppendColumn(const std::string &name, TFieldType type)
{
    auto c = std::make_unique<TColumn>();
    c->name = name;
    c->type = type;
    ResizeColumn(*c, recordCount_);
    columns_.push_back(std::move(c));
    // Adds an empty slot so that fields_ stays as long as columns_; MakeField then fills it.
    fields_.emplace_back();
    const int index = static_cast<int>(columns_.size()) - 1;
    MakeField(index);
    return index;
}

void TBufferedDataSet::SetOrder(std::vector<size_t> order)
{
    order_ = std::move(order);
    // Builds the inverse used by GotoBookmark: order 2, 0, 1 gives positions 1, 2, 0.
    positionOf_.assign(order_.size(), 0);
    for (size_t p = 0; p < order_.size(); ++p)
        positionOf_[order_[p]] = p;
    if (active_)
        First();
    else
        current_ = -1;
}

// The new record goes to the end of the cursor order even when a sort is set; it is not moved to
// its sorted place.
size_t TBufferedDataSet::AppendNullRecord()
{
    const size_t record = recordCount_;
    for (auto &c : columns_)
        ResizeColumn(*c, record + 1);
    order_.push_back(record);
    positionOf_.push_back(order_.size() - 1);
    ++recordCount_;
    // If the open data set was empty, the cursor moves to the new record, since it had none to
    // stand on.
    if (active_ && current_ < 0) {
        current_ = 0;
        eof_ = false;
    }
    return record;
}

std::vector<size_t> TBufferedDataSet::SortedOrder(const std::vector<TSortKey> &keys) const
{
    std::vector<size_t> order(recordCount_);
    // Starts from storage order, so equal records fall back to that and not to an earlier sort. It
    // is also the result for no keys, which is how an empty sort text undoes a sort.
    std::iota(order.begin(), order.end(), size_t{0});
    if (keys.empty())
        return order;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (const TSortKey &k : keys) {
            const int r = CompareValues(*columns_[static_cast<size_t>(k.fieldIndex)], a, b);
            // The first key that differs decides. Descending turns the whole comparison round, so
            // nulls go last.
            if (r != 0)
                return k.descending ? r > 0 : r < 0;
        }
        return false;
    });
    return order;
}

// ---- TMemDataSet ----

int TMemDataSet::AddField(const std::string &name, TFieldType type)
{
    if (Trim(name).empty())
        throw EDatabaseError("Field name missing");
    if (FindField(name))
        throw EDatabaseError("Duplicate field name '" + name + "'");
    return AppendColumn(name, type);
}

void TMemDataSet::AppendRecord(const std::vector<TFieldValue> &values)
{
    // Checked first, because the loop below takes the name and type from the column of the same
    // index.
    if (values.size() > static_cast<size_t>(FieldCount()))
        throw EDatabaseError("Too many values for " + std::to_string(FieldCount()) + " fields");
    // Convert every value first so that a failure appends nothing.
    std::vector<TColumn> scratch(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        scratch[i].name = Column(static_cast<int>(i)).name;
        scratch[i].type = Column(static_cast<int>(i)).type;
        ResizeColumn(scratch[i], 1);
        StoreFieldValue(scratch[i], 0, values[i]);
    }
    // All conversions are done by now. Fields beyond the given values keep the null that this call
    // sets.
    const size_t record = AppendNullRecord();
    for (size_t i = 0; i < values.size(); ++i) {
        TColumn &c = MutableColumn(static_cast<int>(i));
        c.nulls[record] = scratch[i].nulls[0];
        // Copies from the vector that ResizeColumn filled for this type, as the others are empty.
        if (UsesInts(c.type))
            c.ints[record] = scratch[i].ints[0];
        else if (UsesReals(c.type))
            c.reals[record] = scratch[i].reals[0];
        else
            c.texts.Set(record, scratch[i].texts[0]);
    }
}

// Works on the record under the cursor and does not sort again, so a changed sort field leaves the
// record where it is.
void TMemDataSet::SetFieldValue(int fieldIndex, const TFieldValue &value)
{
    Fields(fieldIndex);   // checks the index
    const std::ptrdiff_t record = CurrentRecord();
    if (record < 0)
        throw EDatabaseError("No current record");
    TColumn &c = MutableColumn(fieldIndex);
    TColumn scratch;
    scratch.name = c.name;
    scratch.type = c.type;
    ResizeColumn(scratch, 1);
    // A trial run: a value that does not convert raises here, before the real column is touched.
    StoreFieldValue(scratch, 0, value);
    StoreFieldValue(c, static_cast<size_t>(record), value);
}

void TMemDataSet::SetFieldValue(const std::string &fieldName, const TFieldValue &value)
{
    SetFieldValue(FieldByName(fieldName)->Index(), value);
}

void TMemDataSet::ClearRecords()
{
    std::vector<std::unique_ptr<TColumn>> columns;
    // The new columns repeat each name and type, so ReplaceStorage keeps the field objects and
    // pointers held by callers stay usable.
    for (int i = 0; i < FieldCount(); ++i) {
        auto c = std::make_unique<TColumn>();
        c->name = Column(i).name;
        c->type = Column(i).type;
        columns.push_back(std::move(c));
    }
    ReplaceStorage(std::move(columns), 0);
    sort_.clear();
    sortKeys_.clear();
}

void TMemDataSet::SetSort(const std::string &sortText)
{
    // Parsed before anything changes, so an unknown field raises and leaves the old order and sort
    // text in place.
    std::vector<TSortKey> keys = ParseSortText(*this, sortText);
    SetOrder(SortedOrder(keys));
    sort_ = sortText;
    sortKeys_ = std::move(keys);
}

} // namespace quillmark::classlib
