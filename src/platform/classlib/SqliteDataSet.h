#pragma once
// The records of one SQL query over a SQLite database file.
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
// SetSort re-runs the query as
//   SELECT * FROM (SELECT *, ROW_NUMBER() OVER () FROM (<query>)) ORDER BY "Field" ASC, ..., <n>
// where every field name is one of the query's own columns (checked before anything runs) and
// written as a quoted identifier, and the last key, the row number, keeps ties in the query's
// own order. Text is ordered by SQLite's binary collation (GBK-compatible byte order for
// ASCII; UTF-8 order otherwise), nulls first when ascending.
class TSqliteDataSet : public TBufferedDataSet, public ISortableDataSet {
public:
    TSqliteDataSet() = default;
    TSqliteDataSet(std::string databaseFile, std::string sql);

    // Only while closed (raises EDatabaseError when active).
    void SetDatabaseFile(const std::string &path);
    const std::string &DatabaseFile() const { return databaseFile_; }
    void SetSql(const std::string &sql);
    const std::string &Sql() const { return sql_; }

    // Runs the query again (keeping the sort); the cursor goes to the first record.
    void Refresh();

    // Raises EDatabaseError for an unknown field or when the data set is closed; on any
    // failure the records, their order and Sort() stay as they were.
    void SetSort(const std::string &sortText) override;
    std::string Sort() const override { return sort_; }

protected:
    void DoOpen() override;
    void DoClose() override;

private:
    struct TLoad;
    TLoad Run(const std::vector<TSortKey> &keys, bool keepFields) const;
    void Apply(TLoad &&load);

    std::string databaseFile_;
    std::string sql_;
    std::string sort_;
    std::vector<TSortKey> sortKeys_;
};

} // namespace quillmark::classlib
