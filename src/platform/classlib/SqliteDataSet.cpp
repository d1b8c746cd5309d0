#include "classlib/SqliteDataSet.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <memory>

#include "classlib/DateUtils.h"
#include "classlib/Gbk.h"
#include "classlib/NumberText.h"

namespace quillmark::classlib {

namespace {

using TColumn = TBufferedDataSet::TColumn;

struct DbCloser {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

[[noreturn]] void Fail(const std::string &what, sqlite3 *db)
{
    std::string message = what;
    if (db)
        message += ": " + fromUtf8(sqlite3_errmsg(db));
    throw EDatabaseError(message);
}

bool IsAscii(const unsigned char *text, int length)
{
    for (int i = 0; i < length; ++i)
        if (text[i] >= 0x80)
            return false;
    return true;
}

std::string TextOf(sqlite3_stmt *stmt, int col)
{
    const auto *text = sqlite3_column_text(stmt, col);
    const int length = sqlite3_column_bytes(stmt, col);
    if (!text)
        return {};
    if (IsAscii(text, length))
        return std::string(reinterpret_cast<const char *>(text), static_cast<size_t>(length));
    return fromUtf8(std::string_view(reinterpret_cast<const char *>(text), static_cast<size_t>(length)));
}

TFieldType TypeFromDeclaration(const char *declared)
{
    if (!declared)
        return TFieldType::ftString;
    const std::string text = AsciiUpper(declared);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !(std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            ++i;
        const size_t start = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            ++i;
        const std::string word = text.substr(start, i - start);
        if (word.empty())
            break;
        if (text[start] >= '0' && text[start] <= '9')
            continue;   // a size such as (10,2)
        static const char *const integers[] = {"INTEGER", "INT", "BIGINT", "SMALLINT", "TINYINT", "MEDIUMINT",
                                               "INT2", "INT4", "INT8"};
        for (const char *w : integers)
            if (word == w)
                return TFieldType::ftInteger;
        if (word == "REAL" || word == "FLOAT" || word == "DOUBLE")
            return TFieldType::ftFloat;
        if (word == "DECIMAL" || word == "NUMERIC" || word == "MONEY" || word == "CURRENCY")
            return TFieldType::ftCurrency;
        if (word == "DATE" || word == "DATETIME" || word == "TIMESTAMP")
            return TFieldType::ftDateTime;
        if (word == "BOOL" || word == "BOOLEAN")
            return TFieldType::ftBoolean;
    }
    return TFieldType::ftString;
}

std::optional<bool> BooleanText(const std::string &text)
{
    const std::string t = Trim(text);
    static const char *const yes[] = {"1", "true", "t", "yes", "y"};
    static const char *const no[] = {"0", "false", "f", "no", "n"};
    for (const char *w : yes)
        if (SameText(t, w))
            return true;
    for (const char *w : no)
        if (SameText(t, w))
            return false;
    return std::nullopt;
}

// Stores column `col` of the current result row into `c` at `record`; false when the value
// does not fit the column's type.
bool StoreValue(TColumn &c, size_t record, sqlite3_stmt *stmt, int col)
{
    const int storage = sqlite3_column_type(stmt, col);
    if (storage == SQLITE_NULL) {
        c.nulls[record] = 1;
        return true;
    }
    c.nulls[record] = 0;
    switch (c.type) {
    case TFieldType::ftString:
        if (storage == SQLITE_BLOB) {
            // A blob is no text; its bytes are kept as they are.
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, col));
            c.texts[record].assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
        } else {
            c.texts[record] = TextOf(stmt, col);
        }
        return true;
    case TFieldType::ftInteger:
        if (storage == SQLITE_INTEGER) {
            c.ints[record] = sqlite3_column_int64(stmt, col);
            return true;
        }
        if (storage == SQLITE_FLOAT) {
            const double v = sqlite3_column_double(stmt, col);
            if (v != std::trunc(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
                return false;
            c.ints[record] = static_cast<int64_t>(v);
            return true;
        }
        if (storage == SQLITE_TEXT) {
            if (auto v = TryStrToInt64(TextOf(stmt, col))) {
                c.ints[record] = *v;
                return true;
            }
        }
        return false;
    case TFieldType::ftFloat:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            c.reals[record] = sqlite3_column_double(stmt, col);
            return true;
        }
        if (storage == SQLITE_TEXT) {
            if (auto v = TryStrToFloat(TextOf(stmt, col))) {
                c.reals[record] = *v;
                return true;
            }
        }
        return false;
    case TFieldType::ftCurrency: {
        std::optional<TCurrency> v;
        if (storage == SQLITE_INTEGER) {
            const int64_t i = sqlite3_column_int64(stmt, col);
            if (i <= std::numeric_limits<int64_t>::max() / 10000 && i >= std::numeric_limits<int64_t>::min() / 10000)
                v = TCurrency{i * 10000};
        } else if (storage == SQLITE_FLOAT || storage == SQLITE_TEXT) {
            // SQLite writes a REAL with 15 significant digits, which keeps the decimals that
            // were stored ("12.34", not 12.339999...).
            v = TryTextToCurrency(TextOf(stmt, col));
            if (!v && storage == SQLITE_FLOAT)
                v = TryDoubleToCurrency(sqlite3_column_double(stmt, col));
        }
        if (!v)
            return false;
        c.ints[record] = v->units;
        return true;
    }
    case TFieldType::ftDateTime:
        if (storage == SQLITE_TEXT) {
            if (auto v = TryIsoToDateTime(TextOf(stmt, col))) {
                c.reals[record] = *v;
                return true;
            }
            return false;
        }
        if (storage == SQLITE_FLOAT) {   // Julian day number
            c.reals[record] = sqlite3_column_double(stmt, col) - 2415018.5;
            return true;
        }
        if (storage == SQLITE_INTEGER) {   // Unix seconds
            c.reals[record] = static_cast<double>(sqlite3_column_int64(stmt, col)) / 86400.0 + UnixDateDelta;
            return true;
        }
        return false;
    case TFieldType::ftBoolean:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            c.ints[record] = sqlite3_column_double(stmt, col) != 0 ? 1 : 0;
            return true;
        }
        if (storage == SQLITE_TEXT) {
            if (auto v = BooleanText(TextOf(stmt, col))) {
                c.ints[record] = *v ? 1 : 0;
                return true;
            }
        }
        return false;
    }
    return false;
}

bool UsesInts(TFieldType t)
{
    return t == TFieldType::ftInteger || t == TFieldType::ftCurrency || t == TFieldType::ftBoolean;
}

void Grow(TColumn &c, size_t n)
{
    if (c.nulls.size() >= n)
        return;
    c.nulls.resize(n, 1);
    if (UsesInts(c.type))
        c.ints.resize(n, 0);
    else if (c.type == TFieldType::ftFloat || c.type == TFieldType::ftDateTime)
        c.reals.resize(n, 0.0);
    else
        c.texts.resize(n);
}

// A quoted SQL identifier: the name between double quotes, each quote doubled.
std::string QuoteIdentifier(const std::string &utf8)
{
    std::string out = "\"";
    for (char ch : utf8) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
    return out;
}

} // namespace

struct TSqliteDataSet::TLoad {
    std::vector<std::unique_ptr<TColumn>> columns;
    size_t recordCount = 0;
    std::vector<size_t> order;
};

TSqliteDataSet::TSqliteDataSet(std::string databaseFile, std::string sql)
    : databaseFile_(std::move(databaseFile)), sql_(std::move(sql))
{
}

void TSqliteDataSet::SetDatabaseFile(const std::string &path)
{
    if (Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
    databaseFile_ = path;
}

void TSqliteDataSet::SetSql(const std::string &sql)
{
    if (Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
    sql_ = sql;
}

TSqliteDataSet::TLoad TSqliteDataSet::Run(const std::vector<TSortKey> &keys, bool keepFields) const
{
    sqlite3 *rawDb = nullptr;
    const int rc = sqlite3_open_v2(toUtf8(databaseFile_).c_str(), &rawDb, SQLITE_OPEN_READONLY, nullptr);
    DbPtr db(rawDb);
    if (rc != SQLITE_OK)
        Fail("Cannot open database '" + databaseFile_ + "'", db.get());
    sqlite3_busy_timeout(db.get(), 5000);

    // The query must be one statement; what follows it may only be blanks and comments.
    const std::string query = toUtf8(sql_);
    sqlite3_stmt *rawStmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db.get(), query.c_str(), -1, &rawStmt, &tail) != SQLITE_OK)
        Fail("Cannot prepare the query", db.get());
    StmtPtr stmt(rawStmt);
    if (!stmt)
        throw EDatabaseError("The query is empty");
    {
        sqlite3_stmt *rest = nullptr;
        const int restRc = sqlite3_prepare_v2(db.get(), tail, -1, &rest, nullptr);
        StmtPtr restStmt(rest);
        if (restRc != SQLITE_OK || restStmt)
            throw EDatabaseError("The query must be a single statement");
    }
    const int queryColumns = sqlite3_column_count(stmt.get());
    if (queryColumns == 0)
        throw EDatabaseError("The query returns no columns");

    TLoad load;
    for (int i = 0; i < queryColumns; ++i) {
        auto c = std::make_unique<TColumn>();
        if (keepFields && i < FieldCount()) {
            c->name = Column(i).name;
            c->type = Column(i).type;
        } else {
            c->name = fromUtf8(sqlite3_column_name(stmt.get(), i));
            c->type = TypeFromDeclaration(sqlite3_column_decltype(stmt.get(), i));
        }
        load.columns.push_back(std::move(c));
    }
    if (keepFields && queryColumns != FieldCount())
        throw EDatabaseError("The query's columns have changed");

    const bool sorted = !keys.empty();
    if (sorted) {
        std::string statement(query.c_str(), static_cast<size_t>(tail - query.c_str()));
        while (!statement.empty() && (static_cast<unsigned char>(statement.back()) <= 0x20 || statement.back() == ';'))
            statement.pop_back();
        // Line breaks keep a trailing "--" comment of the query from swallowing the wrapper.
        std::string wrapped = "SELECT * FROM (SELECT *, ROW_NUMBER() OVER () FROM (\n" + statement + "\n)) ORDER BY ";
        for (const TSortKey &k : keys) {
            wrapped += QuoteIdentifier(toUtf8(Column(k.fieldIndex).name));
            wrapped += k.descending ? " DESC, " : " ASC, ";
        }
        wrapped += std::to_string(queryColumns + 1);
        stmt.reset();
        if (sqlite3_prepare_v2(db.get(), wrapped.c_str(), -1, &rawStmt, nullptr) != SQLITE_OK)
            Fail("Cannot sort the query", db.get());
        stmt.reset(rawStmt);
        if (sqlite3_column_count(stmt.get()) != queryColumns + 1)
            throw EDatabaseError("Cannot sort the query");
    }

    std::vector<uint8_t> seen;
    for (;;) {
        const int step = sqlite3_step(stmt.get());
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            Fail("Cannot read the query's records", db.get());
        size_t record = load.recordCount;
        if (sorted) {
            // The row number is the record's place in the query's own order.
            const int64_t rowNumber = sqlite3_column_int64(stmt.get(), queryColumns);
            if (rowNumber < 1 || rowNumber > std::numeric_limits<int32_t>::max())
                throw EDatabaseError("Cannot sort the query");
            record = static_cast<size_t>(rowNumber - 1);
            if (seen.size() <= record)
                seen.resize(record + 1, 0);
            if (seen[record])
                throw EDatabaseError("Cannot sort the query");
            seen[record] = 1;
            load.order.push_back(record);
        }
        ++load.recordCount;
        for (int i = 0; i < queryColumns; ++i) {
            TColumn &c = *load.columns[static_cast<size_t>(i)];
            Grow(c, std::max(record + 1, load.recordCount));
            if (!StoreValue(c, record, stmt.get(), i))
                throw EDatabaseError("Value '" + TextOf(stmt.get(), i) + "' of field '" + c.name + "' in record " +
                                     std::to_string(load.recordCount) + " is not a valid " +
                                     (c.type == TFieldType::ftInteger    ? "integer"
                                      : c.type == TFieldType::ftFloat    ? "floating point value"
                                      : c.type == TFieldType::ftCurrency ? "currency value"
                                      : c.type == TFieldType::ftDateTime ? "date and time"
                                                                         : "boolean value"));
        }
    }
    if (sorted && seen.size() != load.recordCount)
        throw EDatabaseError("Cannot sort the query");
    return load;
}

void TSqliteDataSet::Apply(TLoad &&load)
{
    ReplaceStorage(std::move(load.columns), load.recordCount, std::move(load.order));
}

void TSqliteDataSet::DoOpen()
{
    TLoad load = Run({}, false);
    sort_.clear();
    sortKeys_.clear();
    Apply(std::move(load));
}

void TSqliteDataSet::DoClose()
{
    ReplaceStorage({}, 0);
    sort_.clear();
    sortKeys_.clear();
}

void TSqliteDataSet::Refresh()
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
    Apply(Run(sortKeys_, true));
}

void TSqliteDataSet::SetSort(const std::string &sortText)
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
    std::vector<TSortKey> keys = ParseSortText(*this, sortText);
    TLoad load = Run(keys, true);
    Apply(std::move(load));
    sort_ = sortText;
    sortKeys_ = std::move(keys);
}

} // namespace quillmark::classlib
