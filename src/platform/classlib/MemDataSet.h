#pragma once
// Data sets whose records sit in memory in typed columns: TMemDataSet (records built in code)
// and the common base that TSqliteDataSet loads its query result into.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "classlib/DataSet.h"

namespace quillmark::classlib {

// A value handed to a memory data set; it is converted to its column's type when stored
// (text to number, date-time or currency; a number to a date-time as days, and so on).
class TFieldValue {
public:
    using Variant = std::variant<std::monostate, std::string, int64_t, double, TCurrency, bool>;

    TFieldValue() = default;   // null
    TFieldValue(std::nullptr_t) {}
    TFieldValue(const char *text) : value_(std::string(text)) {}
    TFieldValue(std::string text) : value_(std::move(text)) {}
    TFieldValue(int value) : value_(static_cast<int64_t>(value)) {}
    TFieldValue(long value) : value_(static_cast<int64_t>(value)) {}
    TFieldValue(long long value) : value_(static_cast<int64_t>(value)) {}
    TFieldValue(double value) : value_(value) {}
    TFieldValue(TCurrency value) : value_(value) {}
    TFieldValue(bool value) : value_(value) {}

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    const Variant &Value() const { return value_; }

private:
    Variant value_;
};

// One sort key of a sort text, checked against the data set's fields.
struct TSortKey {
    int fieldIndex = 0;
    bool descending = false;
};

// Reads a sort text ("Name ASC ,Date DESC "; a name may stand in [brackets]; no direction is
// ascending) against the fields of `dataSet`. Raises EDatabaseError for a field the data set
// does not have or an entry without a field name. An empty text gives no keys.
std::vector<TSortKey> ParseSortText(const TDataSet &dataSet, const std::string &sortText);

// Records in typed columns, a cursor, bookmarks and an order (a permutation of the records).
// Values are read in O(1); a field object reads the record under the cursor.
class TBufferedDataSet : public TDataSet {
public:
    TBufferedDataSet();
    ~TBufferedDataSet() override;
    TBufferedDataSet(const TBufferedDataSet &) = delete;
    TBufferedDataSet &operator=(const TBufferedDataSet &) = delete;

    bool Active() const override { return active_; }
    void Open() override;
    void Close() override;
    void First() override;
    void Next() override;
    void Prior();
    void Last();
    bool Bof() const { return bof_; }
    bool Eof() const override { return eof_; }
    int RecordCount() const override;
    int RecNo() const override;
    void SetRecNo(int recNo);                  // 1-based; raises EDatabaseError outside 1..RecordCount

    int FieldCount() const override { return static_cast<int>(fields_.size()); }
    TField *Fields(int index) const override;  // raises EDatabaseError on a bad index

    // A bookmark names a record (and whether the cursor stood past its end), so it survives a
    // sort. 0 stands for "no record". Going to a bookmark of a record that is gone raises.
    TBookmark GetBookmark() const override;
    void GotoBookmark(TBookmark bookmark) override;

    // Storage of one column. Integers, currency units and booleans live in `ints`, floats and
    // date-times in `reals`, text in `texts`; `nulls` flags each record.
    // A text column's values in one byte buffer: a value costs 8 bytes and its text, not a
    // std::string of 32 bytes and a heap block of its own (a million records hold four).
    class TTexts {
    public:
        size_t size() const { return spans_.size(); }
        void resize(size_t n) { spans_.resize(n, 0); }   // new values are empty
        std::string_view operator[](size_t i) const
        {
            const uint64_t span = spans_[i];
            const size_t length = span & kLong;
            if (length == 0)
                return {};
            const size_t offset = span >> kLengthBits;
            if (length != kLong)
                return {bytes_.data() + offset, length};
            uint64_t longLength;
            std::memcpy(&longLength, bytes_.data() + offset, sizeof longLength);
            return {bytes_.data() + offset + sizeof longLength, longLength};
        }
        void Set(size_t i, std::string_view text);

    private:
        static constexpr unsigned kLengthBits = 24;
        static constexpr uint64_t kLong = (uint64_t(1) << kLengthBits) - 1;   // length stored before the text
        std::vector<uint64_t> spans_;   // offset << kLengthBits | length
        std::string bytes_;
    };
    struct TColumn {
        std::string name;
        TFieldType type = TFieldType::ftString;
        std::vector<int64_t> ints;
        std::vector<double> reals;
        TTexts texts;
        std::vector<uint8_t> nulls;
    };

    // The record the cursor stands on (storage index), or -1 when there is none or the data set
    // is closed. Used by the field objects.
    std::ptrdiff_t CurrentRecord() const { return active_ && current_ >= 0 ? order_[current_] : -1; }
    const TColumn &Column(int index) const { return *columns_[static_cast<size_t>(index)]; }

protected:
    // Replaces the columns (their field objects are made anew) and all records; `order` lists
    // storage indexes in cursor order (empty: storage order). Never throws after checking.
    void ReplaceStorage(std::vector<std::unique_ptr<TColumn>> columns, size_t recordCount,
                        std::vector<size_t> order = {});
    // Adds a column to the existing records (all null).
    int AppendColumn(const std::string &name, TFieldType type);
    void SetOrder(std::vector<size_t> order);   // a permutation of the storage indexes
    size_t StoredRecords() const { return recordCount_; }
    TColumn &MutableColumn(int index) { return *columns_[static_cast<size_t>(index)]; }
    // Grows every column by one null record and returns its storage index (appended last in
    // the order).
    size_t AppendNullRecord();
    // Stable in-memory order by `keys` (nulls first when ascending).
    std::vector<size_t> SortedOrder(const std::vector<TSortKey> &keys) const;
    void SetActive(bool active);

    // Called by Open before the cursor moves to the first record; raise to stay closed.
    virtual void DoOpen() {}
    virtual void DoClose() {}

private:
    void MakeField(int index);

    std::vector<std::unique_ptr<TColumn>> columns_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<size_t> order_;       // cursor position -> storage index
    std::vector<size_t> positionOf_;  // storage index -> cursor position
    size_t recordCount_ = 0;
    std::ptrdiff_t current_ = -1;     // cursor position, -1 when there is no record
    bool active_ = false;
    bool bof_ = true;
    bool eof_ = true;
};

// Typed columns and records built in code, for hosts and tests.
//   TMemDataSet ds;
//   ds.AddField("Name", TFieldType::ftString);
//   ds.AddField("Qty", TFieldType::ftInteger);
//   ds.AppendRecord({"Alice", 3});
//   ds.AppendRecord({"Bob", nullptr});
//   ds.Open();
class TMemDataSet : public TBufferedDataSet, public ISortableDataSet {
public:
    // Raises EDatabaseError for an empty name or one that exists (ASCII case ignored).
    // Records already there get null in the new field.
    int AddField(const std::string &name, TFieldType type);
    // Values in field order; missing trailing values are null. More values than fields, or a
    // value that does not convert to its field's type, raise (EDatabaseError / EConvertError)
    // and append nothing. The new record is the last in the current order.
    void AppendRecord(const std::vector<TFieldValue> &values);
    // Changes one value of the record under the cursor (raises when there is none).
    void SetFieldValue(int fieldIndex, const TFieldValue &value);
    void SetFieldValue(const std::string &fieldName, const TFieldValue &value);
    // Removes every record (the fields stay) and the sort.
    void ClearRecords();

    // Stable sort in memory; see ParseSortText. Text compares by bytes (GBK order), nulls
    // first when ascending, last when descending. The cursor goes to the first record.
    void SetSort(const std::string &sortText) override;
    std::string Sort() const override { return sort_; }

private:
    std::string sort_;
    std::vector<TSortKey> sortKeys_;
};

// Converts `value` to the storage of `column` at `record` (raises EConvertError).
void StoreFieldValue(TBufferedDataSet::TColumn &column, size_t record, const TFieldValue &value);

} // namespace quillmark::classlib
