#pragma once
// The records of one SQL query over a SQLite database file.
#include <cstdint>
#include <string>
#include <vector>

#include "classlib/MemDataSet.h"

namespace quillmark::classlib {

// Open runs the query (one statement; the database is opened read-only) and holds its records
// in memory, so navigation, RecordCount and bookmarks cost nothing further. Field types come
// from the declared types of the query's columns (first word, ASCII case ignored):
//   INTEGER INT BIGINT SMALLINT TINYINT MEDIUMINT INT2 INT4 INT8  -> ftInteger
//   REAL FLOAT DOUBLE                                             -> ftFloat
//   DECIMAL NUMERIC MONEY CURRENCY  -> ftCurrency (decimal digits kept exactly, four at most)
//   DATE DATETIME TIMESTAMP         -> ftDateTime (ISO text; a REAL is a Julian day number,
//                                                  an INTEGER Unix seconds, as SQLite has it)
//   BOOL BOOLEAN                    -> ftBoolean
//   anything else, or no declared type (an expression) -> ftString
// Texts in the database are UTF-8 (SQLite's own) and become GBK; the file path and the query
// are GBK and are handed to SQLite as UTF-8. A value that does not fit its column's type makes
// Open raise EDatabaseError naming the field.
//
// SetSort orders the records already held, in memory and stable, exactly as SQLite's ORDER BY
// over the query would (binary collation): nulls first, then numbers by value (integers and
// reals compared exactly), then texts by their UTF-8 bytes, then blobs by their bytes; DESC
// reverses a key; ties keep the query's order. For that the data set keeps, as loaded, each
// value's storage class and, where the stored value does not give it back exactly (a real in a
// text column, a text in a typed column, a text with characters outside the common GBK set),
// the original number or UTF-8 text. Field names are checked against the query's columns;
// nothing of the sort text reaches SQL.
class TSqliteDataSet : public TBufferedDataSet, public ISortableDataSet {
public:
    TSqliteDataSet() = default;
    TSqliteDataSet(std::string databaseFile, std::string sql);

    // Only while closed (raises EDatabaseError when active).
    void SetDatabaseFile(const std::string &path);
    const std::string &DatabaseFile() const { return databaseFile_; }
    void SetSql(const std::string &sql);
    const std::string &Sql() const { return sql_; }

    // Runs the query again (the sort is applied to the new records); the cursor goes to the
    // first record.
    void Refresh();

    // Raises EDatabaseError for an unknown field or when the data set is closed; on any
    // failure the records, their order and Sort() stay as they were.
    void SetSort(const std::string &sortText) override;
    std::string Sort() const override { return sort_; }

    // What ORDER BY compares for one column's values, as loaded.
    struct TKept {                 // a value whose stored form does not give its key back
        uint32_t record;
        uint32_t length;           // bytes of a kept text
        union {
            int64_t integer;
            double real;
            uint64_t offset;       // of a kept text in `texts`
        };
    };
    struct TSortSource {
        std::vector<uint8_t> storage;   // each record's SQLite storage class, | kKept when kept aside
        std::vector<TKept> kept;        // by record
        std::string texts;              // UTF-8 of the kept texts
    };
    static constexpr uint8_t kKept = 0x80;

protected:
    void DoOpen() override;
    void DoClose() override;

private:
    struct TLoad;
    TLoad Run(bool keepFields) const;
    void Apply(TLoad &&load, const std::vector<TSortKey> &keys);
    std::vector<size_t> SqlOrder(const std::vector<TSortKey> &keys) const;

    std::string databaseFile_;
    std::string sql_;
    std::string sort_;
    std::vector<TSortKey> sortKeys_;
    std::vector<TSortSource> sources_;   // by field
};

} // namespace quillmark::classlib
