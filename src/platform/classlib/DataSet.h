#pragma once
// The class library's data sets, as hosts pass them in: a cursor over records of typed fields.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/Errors.h"

namespace quillmark::classlib {

enum class TFieldType { ftString, ftInteger, ftFloat, ftCurrency, ftDateTime, ftBoolean };

// A date-time is the class library's: days since 1899-12-30, the fraction the time of day.
using TDateTime = double;

// Currency and BCD values keep their decimal digits exactly: an integer of units of 1/10000.
struct TCurrency {
    int64_t units = 0;   // value * 10000
    double ToDouble() const { return static_cast<double>(units) / 10000.0; }
    friend bool operator==(TCurrency a, TCurrency b) { return a.units == b.units; }
};

// Text of a currency value with its significant decimals only: "12.5", "-3", "0.0001".
std::string CurrencyToText(TCurrency value);
// Decimal text (blanks around, optional sign, digits with at most one ".") read exactly; digits
// beyond the fourth decimal are rounded half to even. Malformed or out of range: no value.
std::optional<TCurrency> TryTextToCurrency(std::string_view text);
// Nearest currency value (half to even); no value when out of range or not finite.
std::optional<TCurrency> TryDoubleToCurrency(double value);

class TDataSet;

// A field of the current record.
class TField {
public:
    virtual ~TField() = default;
    const std::string &FieldName() const { return fieldName_; }
    TFieldType DataType() const { return dataType_; }
    int Index() const { return index_; }

    virtual bool IsNull() const = 0;
    // Default text of the value: integers plain, floats as the class library's general format,
    // currency with its significant decimals, date-times "yyyy-mm-dd hh:nn:ss" (the time part
    // only when it is not midnight), booleans "True"/"False". Null: empty text.
    virtual std::string AsString() const = 0;
    // Conversions raise EConvertError when the value does not convert; null gives 0.
    virtual int64_t AsInteger() const = 0;
    virtual double AsFloat() const = 0;
    virtual TCurrency AsCurrency() const = 0;
    virtual TDateTime AsDateTime() const = 0;
    virtual bool AsBoolean() const = 0;
    // The same conversions without raising, for callers that only ask whether the value is a
    // number (or a date): no value when it does not convert; null gives 0.
    virtual std::optional<int64_t> TryAsInteger() const;
    virtual std::optional<double> TryAsFloat() const;
    virtual std::optional<TCurrency> TryAsCurrency() const;
    virtual std::optional<TDateTime> TryAsDateTime() const;
    // AsString appended to `out` (no text of its own is made).
    virtual void AppendString(std::string &out) const { out += AsString(); }
    // Whether AsString is empty.
    virtual bool TextIsEmpty() const { return AsString().empty(); }

protected:
    TField(std::string name, TFieldType type, int index)
        : fieldName_(std::move(name)), dataType_(type), index_(index) {}

private:
    std::string fieldName_;
    TFieldType dataType_;
    int index_;
};

// A saved cursor position (GetBookmark / GotoBookmark).
using TBookmark = int64_t;

class TDataSet {
public:
    virtual ~TDataSet() = default;

    virtual bool Active() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual int RecordCount() const = 0;
    virtual int RecNo() const = 0;             // 1-based; 0 when there is no current record

    virtual int FieldCount() const = 0;
    virtual TField *Fields(int index) const = 0;
    // Without regard to ASCII case. FieldByName raises EDatabaseError when absent.
    TField *FindField(const std::string &name) const;
    TField *FieldByName(const std::string &name) const;

    virtual TBookmark GetBookmark() const = 0;
    virtual void GotoBookmark(TBookmark bookmark) = 0;
};

// Stands in for the sort-order property of the class library's ADO data set.
// Text: entries "Field ASC " / "Field DESC " separated by ","; an empty text is the natural order.
// The sort is stable. A field the data set does not have raises EDatabaseError and changes nothing.
class ISortableDataSet {
public:
    virtual ~ISortableDataSet() = default;
    virtual void SetSort(const std::string &sortText) = 0;
    virtual std::string Sort() const = 0;
};

} // namespace quillmark::classlib
