/*
 * Reads the whole result of one SQL statement from a read-only SQLite connection into typed
 * columns, and sorts the records in memory by the rules of SQLite's ORDER BY. Run gathers
 * everything in a separate TLoad, and Apply then installs it, so a failed query leaves the present
 * records alone. While values are stored, NoteKey notes each one's storage class, plus the
 * original value where the typed column cannot give it back; OrderKeys later builds the sort keys
 * from both. For this, sources_ must match the column storage field by field and record by record.
 */
#include "classlib/SqliteDataSet.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>
#include <utility>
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

// The error text belongs to the connection, so it is copied into the message before the throw
// unwinds and closes the handle. Without a connection the message is just the given text.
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
    // The text is fetched before its length: fetching may convert the value, and the byte count
    // must be that of the UTF-8 form.
    const auto *text = sqlite3_column_text(stmt, col);
    const int length = sqlite3_column_bytes(stmt, col);
    if (!text)
        return {};
    // ASCII bytes are the same in GBK and UTF-8, so the usual short text skips the converter.
    if (IsAscii(text, length))
        return std::string(reinterpret_cast<const char *>(text), static_cast<size_t>(length));
    return fromUtf8(std::string_view(reinterpret_cast<const char *>(text), static_cast<size_t>(length)));
}

// Goes through the declaration word by word, and the first known word decides. "UNSIGNED BIG INT"
// is an integer because of its third word, and "DECIMAL(10,2)" is a currency. Whole words are
// compared, so "POINT" does not count as INT. An expression has no declared type and becomes a
// string, as does a declaration without a known word.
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
        // An empty word means that only separators were left, so the end of the declaration is
        // reached.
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

// Only these words count. The text "2" has no boolean value, although StoreValue takes the number
// 2 as true.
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
bool StoreValue(TColumn &c, size_t record, sqlite3_stmt *stmt, int col, int storage)
{
    // The value slot keeps the default that Grow gave it; only the null flag tells a null from a
    // real zero or an empty text.
    if (storage == SQLITE_NULL) {
        c.nulls[record] = 1;
        return true;
    }
    c.nulls[record] = 0;
    // Only the string branch accepts a blob. For the other types a blob matches no case, the
    // result is false, and Run gives up the load.
    switch (c.type) {
    case TFieldType::ftString:
        if (storage == SQLITE_BLOB) {
            // A blob is no text; its bytes are kept as they are.
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(stmt, col));
            // SQLite returns a null pointer for a blob of length zero, so an empty literal stands
            // in for it.
            c.texts.Set(record, std::string_view(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col))));
        } else {
            c.texts.Set(record, TextOf(stmt, col));
        }
        return true;
    case TFieldType::ftInteger:
        if (storage == SQLITE_INTEGER) {
            c.ints[record] = sqlite3_column_int64(stmt, col);
            return true;
        }
        if (storage == SQLITE_FLOAT) {
            const double v = sqlite3_column_double(stmt, col);
            // Only a whole number within the 64-bit range may be cast, because casting a double
            // outside it is undefined. The upper bound is 2^63 itself and is excluded; the lower
            // bound -2^63 fits and is allowed. Infinity passes the whole-number test but fails the
            // range.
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
            // Currency is held in units of 1/10000, so 12 is stored as 120000. The bounds are
            // checked first so that the multiplication cannot overflow.
            if (i <= std::numeric_limits<int64_t>::max() / 10000 && i >= std::numeric_limits<int64_t>::min() / 10000)
                v = TCurrency{i * 10000};
        } else if (storage == SQLITE_FLOAT || storage == SQLITE_TEXT) {
            // SQLite writes a REAL with 15 significant digits, which keeps the decimals that
            // were stored ("12.34", not 12.339999...).
            v = TryTextToCurrency(TextOf(stmt, col));
            // A REAL whose text does not convert gets a second try through its double. Stored text
            // gets none.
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
            // Shifts the day count to the dataset's own zero day: Julian day 2415019.5 becomes
            // 1.0.
            c.reals[record] = sqlite3_column_double(stmt, col) - 2415018.5;
            return true;
        }
        if (storage == SQLITE_INTEGER) {   // Unix seconds
            // Seconds become a fraction of a day before the shift, so 43200 is half a day after
            // UnixDateDelta.
            c.reals[record] = static_cast<double>(sqlite3_column_int64(stmt, col)) / 86400.0 + UnixDateDelta;
            return true;
        }
        return false;
    case TFieldType::ftBoolean:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            // Reading the number as a double keeps fractions: 0.5 counts as true, where an integer
            // read would cut it to 0.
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

// Currency (as scaled units) and boolean (as 0 or 1) share the integer storage. Grow relies on
// this to size the same vector that StoreValue writes for the type.
bool UsesInts(TFieldType t)
{
    return t == TFieldType::ftInteger || t == TFieldType::ftCurrency || t == TFieldType::ftBoolean;
}

// Only the vector used by the column's type grows, next to the null flags, whose size stands for
// the record count. New records start as null until StoreValue fills them.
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

using TSortSource = TSqliteDataSet::TSortSource;
using TKept = TSqliteDataSet::TKept;

// Characters whose GBK form converts back to the same UTF-8 (checked against the converter),
// so a text made only of them needs no copy of its UTF-8 for sorting.
bool KeepsUtf8(const unsigned char *text, int length)
{
    for (int i = 0; i < length;) {
        const unsigned char b = text[i];
        // NUL is not accepted as plain ASCII because OrderKeys uses it to separate the texts it
        // converts together.
        if (b != 0 && b < 0x80) {
            ++i;
            continue;
        }
        unsigned cp;
        if ((b & 0xE0) == 0xC0 && i + 1 < length) {
            // The lead byte gives the high bits and each following byte adds six: E4 B8 AD becomes
            // 0x4E2D, which is in the first range below. Four-byte characters are refused. A
            // refusal is harmless, as the text's UTF-8 is then merely kept as a copy.
            cp = (b & 0x1Fu) << 6 | (text[i + 1] & 0x3Fu);
            i += 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < length) {
            cp = (b & 0x0Fu) << 12 | (text[i + 1] & 0x3Fu) << 6 | (text[i + 2] & 0x3Fu);
            i += 3;
        } else {
            return false;
        }
        const bool common = (cp >= 0x4E00 && cp <= 0x9FA5) || (cp >= 0xFF01 && cp <= 0xFF5E) ||
                            (cp >= 0x3000 && cp <= 0x3003) || (cp >= 0x3008 && cp <= 0x3011) ||
                            cp == 0x2018 || cp == 0x2019 || cp == 0x201C || cp == 0x201D || cp == 0x2014 ||
                            cp == 0x2026 || cp == 0x00B7;
        // The position has already moved past the character, so this looks at its last byte, which
        // must be a continuation byte.
        if (!common || (text[i - 1] & 0xC0) != 0x80)
            return false;
    }
    return true;
}

// Whether ORDER BY's key of a value (storage class `storage`, just stored into `c`) can be
// read back from the stored value exactly.
bool KeyFromStored(const TColumn &c, size_t record, sqlite3_stmt *stmt, int col, int storage)
{
    switch (storage) {
    case SQLITE_NULL:
    case SQLITE_BLOB:   // only text columns take blobs, byte for byte
        return true;
    case SQLITE_INTEGER:
        if (c.type == TFieldType::ftFloat)
            return std::fabs(c.reals[record]) <= 9007199254740992.0;   // 2^53: every integer exact
        // An integer in a string column is there as its digits, and in a currency column as an
        // exact multiple of 10000. Date and boolean columns are left out: one has divided by
        // 86400, the other has folded the number to 0 or 1.
        return c.type == TFieldType::ftString || c.type == TFieldType::ftInteger ||
               c.type == TFieldType::ftCurrency;
    case SQLITE_FLOAT:
        // A float column holds the same double, and an integer column took the REAL only because
        // it was whole. A string column holds its rounded text, so there the REAL itself must be
        // kept.
        return c.type == TFieldType::ftFloat || c.type == TFieldType::ftInteger;
    case SQLITE_TEXT: {
        const auto *text = sqlite3_column_text(stmt, col);
        const int length = sqlite3_column_bytes(stmt, col);
        if (c.type == TFieldType::ftString)
            return KeepsUtf8(text, length);
        // Date text counts as recoverable only if formatting the stored date gives the same bytes
        // again. Another spelling of the same moment sorts differently as text and must be kept.
        if (c.type == TFieldType::ftDateTime)
            return DateTimeToIsoText(c.reals[record]) ==
                   std::string_view(reinterpret_cast<const char *>(text), static_cast<size_t>(length));
        // Text in a numeric or boolean column sorts by its bytes, which the parsed value has lost:
        // "007" is stored as 7.
        return false;
    }
    }
    return false;
}

// Must run once per record, in record order. The storage list gets one entry for each record, but
// the kept list only one for each flagged record, and OrderKeys pairs the two by walking them
// together.
void NoteKey(TSortSource &s, const TColumn &c, size_t record, sqlite3_stmt *stmt, int col, int storage)
{
    s.storage.push_back(static_cast<uint8_t>(storage));
    if (KeyFromStored(c, record, stmt, col, storage))
        return;
    s.storage.back() |= TSqliteDataSet::kKept;
    TKept k{};
    k.record = static_cast<uint32_t>(record);
    if (storage == SQLITE_INTEGER) {
        k.integer = sqlite3_column_int64(stmt, col);
    } else if (storage == SQLITE_FLOAT) {
        // Nulls and blobs never get this far, since KeyFromStored accepts both; what remains after
        // integers and reals is text.
        k.real = sqlite3_column_double(stmt, col);
    } else {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
        k.length = static_cast<uint32_t>(sqlite3_column_bytes(stmt, col));
        // An offset is noted rather than a pointer, because the shared buffer may move as it
        // grows.
        k.offset = s.texts.size();
        s.texts.append(text ? text : "", k.length);
    }
    s.kept.push_back(k);
}

// One value's ORDER BY key: a class rank, a number (integer or real) or bytes.
struct TOrderKey {
    uint8_t rank = 0;          // 0 null, 1 number, 2 text, 3 blob
    bool isInteger = false;
    int64_t integer = 0;
    double real = 0;
    // Borrowed, not owned: it points into the column's texts, the source's kept texts or the
    // scratch string, which must stay unchanged while the key is in use.
    const char *bytes = nullptr;
    size_t length = 0;
};

// Compares without turning a large integer into a double first, which would round it above 2^53.
// Reals outside the 64-bit range are settled before the cast, which would be undefined for them.
// For 5 and 5.5 the integer parts agree, then 5.0 < 5.5 gives -1; for -5 and -5.5 the same steps
// give 1.
int CompareIntReal(int64_t i, double r)
{
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const auto y = static_cast<int64_t>(r);
    if (i != y)
        return i < y ? -1 : 1;
    const auto s = static_cast<double>(i);   // same integer part: the fraction decides
    return s < r ? -1 : (s > r ? 1 : 0);
}

int CompareKeys(const TOrderKey &a, const TOrderKey &b)
{
    // Values of different classes are ordered by class alone: nulls first, then numbers, texts and
    // blobs. Integers and reals share a rank and compare by value.
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.rank == 0)
        return 0;
    if (a.rank == 1) {
        if (a.isInteger && b.isInteger)
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        if (!a.isInteger && !b.isInteger)
            return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
        // CompareIntReal wants the integer first, so the swapped case negates its answer.
        return a.isInteger ? CompareIntReal(a.integer, b.real) : -CompareIntReal(b.integer, a.real);
    }
    const size_t common = std::min(a.length, b.length);
    const int r = common == 0 ? 0 : std::memcmp(a.bytes, b.bytes, common);   // empty texts may have no bytes
    if (r != 0)
        return r < 0 ? -1 : 1;
    // When one is a prefix of the other, the shorter comes first: "ab" before "abc".
    return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
}

bool IsAsciiText(std::string_view text)
{
    for (char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

// The ORDER BY key of every record of one column.
std::vector<TOrderKey> OrderKeys(const TColumn &c, const TSortSource &s, std::string &scratch)
{
    const size_t n = s.storage.size();
    std::vector<TOrderKey> keys(n);
    // Texts that need their UTF-8 back are converted together, NUL between them (they hold none).
    std::string gbk;
    std::vector<size_t> converted;
    std::vector<std::pair<size_t, size_t>> dates;   // record, offset of its text in scratch
    // Position in the kept list. It advances only on flagged records, which matches the order in
    // which NoteKey appended them.
    size_t kept = 0;
    for (size_t r = 0; r < n; ++r) {
        TOrderKey &k = keys[r];
        const int storage = s.storage[r] & ~TSqliteDataSet::kKept;
        k.rank = storage == SQLITE_NULL ? 0 : storage == SQLITE_TEXT ? 2 : storage == SQLITE_BLOB ? 3 : 1;
        if (k.rank == 0)
            continue;
        if (s.storage[r] & TSqliteDataSet::kKept) {
            const TKept &v = s.kept[kept++];
            if (storage == SQLITE_INTEGER) {
                k.isInteger = true;
                k.integer = v.integer;
            } else if (storage == SQLITE_FLOAT) {
                k.real = v.real;
            } else {
                k.bytes = s.texts.data() + v.offset;
                k.length = v.length;
            }
            continue;
        }
        switch (c.type) {
        case TFieldType::ftString:
            if (k.rank == 1) {
                k.isInteger = true;   // SQLite's text of an integer: plain decimal digits
                // Only integers arrive here as numbers, because a REAL in a string column is
                // always kept.
                std::from_chars(c.texts[r].data(), c.texts[r].data() + c.texts[r].size(), k.integer);
            } else if (k.rank == 3 || IsAsciiText(c.texts[r])) {
                k.bytes = c.texts[r].data();
                k.length = c.texts[r].size();
            } else {
                // Converting all these texts in one call after the loop saves a converter call for
                // each record.
                converted.push_back(r);
                gbk += c.texts[r];
                gbk += '\0';
            }
            break;
        case TFieldType::ftInteger:
            k.isInteger = true;
            k.integer = c.ints[r];
            break;
        case TFieldType::ftCurrency:
            k.isInteger = true;
            // The division leaves no remainder: amounts that came from REAL or text are kept and
            // were handled above, so these units were made by multiplying an integer by 10000.
            k.integer = c.ints[r] / 10000;
            break;
        case TFieldType::ftFloat:
            if (storage == SQLITE_INTEGER) {
                k.isInteger = true;
                k.integer = static_cast<int64_t>(c.reals[r]);
            } else {
                k.real = c.reals[r];
            }
            break;
        case TFieldType::ftDateTime:
            // Offsets are collected first, since appending may move scratch; pointers are taken
            // only once the loop is done.
            dates.emplace_back(r, scratch.size());
            scratch += DateTimeToIsoText(c.reals[r]);
            break;
        case TFieldType::ftBoolean:
            break;   // always kept
        }
    }
    // Each text ends where the next one starts, the last at the end of scratch. The conversion
    // below cannot move these bytes, as a column has either dates or converted texts, never both.
    for (size_t i = 0; i < dates.size(); ++i) {
        const size_t end = i + 1 < dates.size() ? dates[i + 1].second : scratch.size();
        keys[dates[i].first].bytes = scratch.data() + dates[i].second;
        keys[dates[i].first].length = end - dates[i].second;
    }
    if (!converted.empty()) {
        const size_t base = scratch.size();
        scratch += toUtf8(gbk);
        size_t pos = base;
        for (size_t r : converted) {
            // Each text was followed by one NUL, so the pieces come out in the order in which
            // their records were collected.
            const size_t end = scratch.find('\0', pos);
            keys[r].bytes = scratch.data() + pos;
            keys[r].length = end - pos;
            pos = end + 1;
        }
    }
    return keys;
}

} // namespace

// The result of a query before it becomes the dataset's content. Entry i of columns and entry i of
// sources describe the same field, and every column has recordCount records.
struct TSqliteDataSet::TLoad {
    std::vector<std::unique_ptr<TColumn>> columns;
    std::vector<TSortSource> sources;
    size_t recordCount = 0;
};

// Only remembers the path and the query; the file is not opened until Run.
TSqliteDataSet::TSqliteDataSet(std::string databaseFile, std::string sql)
    : databaseFile_(std::move(databaseFile)), sql_(std::move(sql))
{
}

// Path and query can change only while the dataset is closed, so a refresh reads the same source
// as the open did.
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

// Changes nothing in the dataset and throws on any failure. With keepFields the present names and
// types are used again instead of being derived anew, so the fields stay as they were across a
// refresh.
TSqliteDataSet::TLoad TSqliteDataSet::Run(bool keepFields) const
{
    sqlite3 *rawDb = nullptr;
    // SQLite expects the path in UTF-8. Opened read-only, a missing file is an error and is not
    // created.
    const int rc = sqlite3_open_v2(toUtf8(databaseFile_).c_str(), &rawDb, SQLITE_OPEN_READONLY, nullptr);
    // Owned before the result is checked, because a failed open usually still returns a handle,
    // which carries the error text and has to be closed.
    DbPtr db(rawDb);
    if (rc != SQLITE_OK)
        Fail("Cannot open database '" + databaseFile_ + "'", db.get());
    // Waits up to five seconds for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(db.get(), 5000);

    // The query must be one statement; what follows it may only be blanks and comments.
    const std::string query = toUtf8(sql_);
    sqlite3_stmt *rawStmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db.get(), query.c_str(), -1, &rawStmt, &tail) != SQLITE_OK)
        Fail("Cannot prepare the query", db.get());
    // Declared after the connection, so it is destroyed first and the statement is finalized
    // before the close.
    StmtPtr stmt(rawStmt);
    // Text with nothing but blanks or comments prepares without an error but yields no statement.
    if (!stmt)
        throw EDatabaseError("The query is empty");
    {
        sqlite3_stmt *rest = nullptr;
        // Preparing the remainder lets SQLite decide what is blank. "SELECT 1; -- done" leaves no
        // statement and passes; "SELECT 1; SELECT 2" yields one and is refused, and so is a
        // remainder that does not parse.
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
        // The index check protects Column(i) when the query now returns more columns than before;
        // the count itself is compared after the loop.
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

    load.sources.resize(load.columns.size());

    for (;;) {
        const int step = sqlite3_step(stmt.get());
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            Fail("Cannot read the query's records", db.get());
        // Checked before counting, so record numbers also fit the 32-bit field in which NoteKey
        // stores them.
        if (load.recordCount >= std::numeric_limits<int32_t>::max())
            throw EDatabaseError("The query returns too many records");
        const size_t record = load.recordCount++;
        for (int i = 0; i < queryColumns; ++i) {
            TColumn &c = *load.columns[static_cast<size_t>(i)];
            Grow(c, load.recordCount);
            // The storage class first: reading a value as text may convert it.
            const int storage = sqlite3_column_type(stmt.get(), i);
            // One unfit value ends the whole load. The message counts records from 1, and its last
            // choice can only be boolean, since a string column takes every value.
            if (!StoreValue(c, record, stmt.get(), i, storage))
                throw EDatabaseError("Value '" + TextOf(stmt.get(), i) + "' of field '" + c.name + "' in record " +
                                     std::to_string(load.recordCount) + " is not a valid " +
                                     (c.type == TFieldType::ftInteger    ? "integer"
                                      : c.type == TFieldType::ftFloat    ? "floating point value"
                                      : c.type == TFieldType::ftCurrency ? "currency value"
                                      : c.type == TFieldType::ftDateTime ? "date and time"
                                                                         : "boolean value"));
            // Has to follow StoreValue, because the check for a recoverable key reads the value
            // just stored.
            NoteKey(load.sources[static_cast<size_t>(i)], c, record, stmt.get(), i, storage);
        }
    }
    return load;
}

// Returns a permutation: the entry at a position is the index of the stored record that belongs
// there. Without keys it is the load order.
std::vector<size_t> TSqliteDataSet::SqlOrder(const std::vector<TSortKey> &keys) const
{
    std::vector<size_t> order(StoredRecords());
    std::iota(order.begin(), order.end(), size_t{0});
    if (keys.empty())
        return order;
    // Sized once and never grown, because the keys point into these strings and moving a short
    // string would move its characters.
    std::vector<std::string> scratch(keys.size());
    std::vector<std::vector<TOrderKey>> values;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto field = static_cast<size_t>(keys[i].fieldIndex);
        values.push_back(OrderKeys(Column(keys[i].fieldIndex), sources_[field], scratch[i]));
    }
    // The first key that differs decides. Descending flips only a real difference, so records
    // equal in every key stay in load order either way.
    const auto before = [&](size_t a, size_t b) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const int r = CompareKeys(values[i][a], values[i][b]);
            if (r != 0)
                return keys[i].descending ? r > 0 : r < 0;
        }
        return false;
    };
    // Queries often come in the order asked for already (a key, a date): one pass sees that.
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::stable_sort(order.begin(), order.end(), before);
    return order;
}

void TSqliteDataSet::Apply(TLoad &&load, const std::vector<TSortKey> &keys)
{
    // Sources and columns are both replaced before sorting, because SqlOrder reads the two side by
    // side.
    std::vector<TSortSource> old = std::exchange(sources_, std::move(load.sources));
    ReplaceStorage(std::move(load.columns), load.recordCount);
    try {
        SetOrder(SqlOrder(keys));
    } catch (...) {
        // If sorting fails, the new records stay in place and get an empty order before the error
        // goes on to the caller.
        SetOrder({});
        throw;
    }
}

void TSqliteDataSet::DoOpen()
{
    // Runs first, so a failing query throws before the sort state is cleared. An open always
    // starts without a sort.
    TLoad load = Run(false);
    sort_.clear();
    sortKeys_.clear();
    Apply(std::move(load), {});
}

void TSqliteDataSet::DoClose()
{
    // Columns, sort sources and sort state go together, so no keys are left for records that are
    // gone.
    ReplaceStorage({}, 0);
    sources_.clear();
    sort_.clear();
    sortKeys_.clear();
}

void TSqliteDataSet::Refresh()
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
    // Run finishes before Apply changes anything, so an error leaves the old records on view. The
    // saved keys' field indexes still hold, because Run refuses a changed number of columns.
    Apply(Run(true), sortKeys_);
}

// Sorts the records already in memory and does not run the query again. The text and keys are
// saved last, so an error while parsing or comparing leaves the former sort in force, also for the
// next Refresh.
void TSqliteDataSet::SetSort(const std::string &sortText)
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
    std::vector<TSortKey> keys = ParseSortText(*this, sortText);
    SetOrder(SqlOrder(keys));
    sort_ = sortText;
    sortKeys_ = std::move(keys);
}

} // namespace quillmark::classlib
