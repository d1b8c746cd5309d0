/*
 * Drives TSqliteDataSet over small database files that the tests build themselves, then checks
 * what it reads, how it moves and how it sorts. MakeDb, Exec and ExecUtf8 write a file through
 * their own short-lived SQLite connection, the data set opens it with a query, and Column walks
 * the records into one string that is compared with an expected list. Text literals are GBK in the
 * program, so SQL passes through toUtf8 unless a test needs characters that GBK lacks. CountRows
 * and SqliteOrder ask SQLite directly, which gives a result that doesn't depend on the data set.
 */
#include "classlib/DateUtils.h"
#include "classlib/Errors.h"
#include "classlib/Gbk.h"
#include "classlib/SqliteDataSet.h"

#include <sqlite3.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "TestEnv.h"

using namespace quillmark::classlib;
using quillmark::test::ScratchDir;

namespace {

// Runs UTF-8 SQL against a database file (created when missing).
void ExecUtf8(const std::string &file, const std::string &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before sqlite3_free, because the assertion prints it after the buffer and the
    // connection are gone. The assertion comes last so that a failing statement still closes the
    // database.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Runs GBK SQL.
void Exec(const std::string &file, const std::string &gbkSql)
{
    ExecUtf8(file, toUtf8(gbkSql));
}

// Counts through its own connection, so it sees what is in the file and not what a data set has
// read. Returns -1 when the query can't run, for instance because the table is gone, and no
// expected count equals that. The table name goes into the SQL as it stands.
int CountRows(const std::string &file, const std::string &table)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt *stmt = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

// Builds five records whose stored values vary within one declared type: day holds a date, a date
// with time, a null, a Julian day (2460000.5) and Unix seconds (86400), and paid holds numbers and
// words. SQLite keeps text it can't convert, so 'false' stays text in paid, while '0.30' becomes
// the number 0.3 in amount. The doubled quotes give a column named we"ird.
std::string MakeDb(const std::string &name)
{
    const std::string file = ScratchDir(name) + "/data.db";
    Exec(file, "CREATE TABLE t (id INTEGER, name TEXT, price REAL, amount DECIMAL(10,2), day DATETIME, "
               "paid BOOLEAN, note VARCHAR(20), big UNSIGNED BIG INT, grp INT, \"we\"\"ird\" TEXT);"
               "INSERT INTO t VALUES (1, '张三', 2.5, 12.34, '2024-03-05', 1, 'n1', 5, 2, 'c');"
               "INSERT INTO t VALUES (2, 'Bob', 0.1, '0.30', '2024-03-05 08:30:00', 0, NULL, 6, 1, 'a');"
               "INSERT INTO t VALUES (3, 'Alice', NULL, 1234567.89, NULL, 'false', 'n3', 7, 2, 'b');"
               "INSERT INTO t VALUES (4, 'Carol', 7, 5, 2460000.5, 'yes', 'n4', 8, 1, 'e');"
               "INSERT INTO t VALUES (5, 'Dan', 1e-7, NULL, 86400, NULL, 'n5', 9, NULL, 'd');");
    return file;
}

// Ends every value with a bar, so a null shows as an empty slot: price gives "2.5|0.1||7|1E-7|".
// The walk leaves the data set at the end, so a caller that reads fields afterwards must move to a
// record first.
std::string Column(TDataSet &ds, const std::string &field)
{
    std::string out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out += ds.FieldByName(field)->AsString() + "|";
    return out;
}

} // namespace

TEST(SqliteDataSet, FieldTypesComeFromDeclaredTypes)
{
    TSqliteDataSet ds(MakeDb("sqlite_types"), "SELECT *, id * 2 AS twice FROM t");
    ds.Open();
    struct Row { const char *name; TFieldType type; const char *texts; };
    const Row rows[] = {
        {"id", TFieldType::ftInteger, "1|2|3|4|5|"},
        {"name", TFieldType::ftString, "张三|Bob|Alice|Carol|Dan|"},
        {"price", TFieldType::ftFloat, "2.5|0.1||7|1E-7|"},
        {"amount", TFieldType::ftCurrency, "12.34|0.3|1234567.89|5||"},
        {"day", TFieldType::ftDateTime, "2024-03-05|2024-03-05 08:30:00||2023-02-25|1970-01-02|"},
        {"paid", TFieldType::ftBoolean, "True|False|False|True||"},
        {"note", TFieldType::ftString, "n1||n3|n4|n5|"},
        {"big", TFieldType::ftInteger, "5|6|7|8|9|"},
        {"we\"ird", TFieldType::ftString, "c|a|b|e|d|"},
        {"twice", TFieldType::ftString, "2|4|6|8|10|"},   // an expression has no declared type
    };
    // Ten columns of t plus the expression. Stops the test here if the count is off, since the
    // lookups below rely on these fields.
    ASSERT_EQ(ds.FieldCount(), 11);
    for (const Row &r : rows) {
        EXPECT_EQ(ds.FieldByName(r.name)->DataType(), r.type) << r.name;
        EXPECT_EQ(Column(ds, r.name), r.texts) << r.name;
    }
    // Column left the data set past the last record, so the checks on single values start again
    // from the first.
    ds.First();
    // Currency is held as whole ten-thousandths: 12.34 becomes 123400. The lookup by "AMOUNT" also
    // shows that field names ignore case.
    EXPECT_EQ(ds.FieldByName("AMOUNT")->AsCurrency().units, 123400);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("amount")->AsCurrency().units, 3000);
    EXPECT_TRUE(ds.FieldByName("note")->IsNull());
    ds.Next();
    // 1234567.89 gives 12345678900 units, which no longer fits 32 bits. The same record has a null
    // day, and that reads as 0.0.
    EXPECT_EQ(ds.FieldByName("amount")->AsCurrency().units, 12345678900);
    EXPECT_EQ(ds.FieldByName("day")->AsDateTime(), 0.0);
}

TEST(SqliteDataSet, NavigationCountAndBookmarks)
{
    // The query yields ids 2, 3, 4 and 5, and its closing semicolon must be accepted. Until Open
    // there are no fields, so even a correct name raises.
    TSqliteDataSet ds(MakeDb("sqlite_nav"), "SELECT id, name FROM t WHERE id > 1;");
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_THROW(ds.FieldByName("id"), EDatabaseError);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 4);
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 2);
    // A bookmark follows the record, not its position. Id 3 is record 2 here; after the descending
    // sort the order is 5, 4, 3, 2, so going back to the bookmark lands on id 3 as record 3. The
    // sort itself moves to the first record, id 5.
    const TBookmark mark = ds.GetBookmark();
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 3);
    ds.SetSort("id DESC ");
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 5);
    ds.GotoBookmark(mark);
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 3);
    EXPECT_EQ(ds.RecNo(), 3);
    int n = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        ++n;
    EXPECT_EQ(n, 4);
    EXPECT_THROW(ds.FieldByName("price"), EDatabaseError);
    // The query can't be replaced while the data set is open. Closing then drops the sort together
    // with the fields, and a closed data set takes no new sort.
    EXPECT_THROW(ds.SetSql("SELECT 1"), EDatabaseError);
    ds.Close();
    EXPECT_EQ(ds.Sort(), "");
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_THROW(ds.SetSort("id ASC "), EDatabaseError);
}

TEST(SqliteDataSet, SortIsStableAndOrdersTheRecordsItHolds)
{
    const std::string file = MakeDb("sqlite_sort");
    // The query ends in a line comment, so an ORDER BY appended to its text would be swallowed by
    // that comment. Sorting has to work all the same.
    TSqliteDataSet ds(file, "SELECT id, grp, name, \"we\"\"ird\" FROM t -- everything");
    ds.Open();
    TField *grp = ds.FieldByName("grp");   // field objects stay valid across sorts
    struct Row { const char *sort; const char *ids; };
    const Row rows[] = {
        {"grp ASC ", "5|2|4|1|3|"},          // null first, ties in the query's order
        {"GRP DESC ", "1|3|2|4|5|"},
        {"grp ASC ,name DESC ", "5|4|2|1|3|"},  // 张三 sorts after ASCII names, so first here
        {"[we\"ird] ASC ", "2|3|1|5|4|"},
        {"", "1|2|3|4|5|"},
    };
    // grp holds 2, 1, 2, 1, null for ids 1 to 5. Ascending gives 5, then 2 and 4, then 1 and 3.
    // Descending reverses the groups but not the ties, so 1 still precedes 3. The empty sort
    // brings back the query's order.
    for (const Row &r : rows) {
        ds.SetSort(r.sort);
        EXPECT_EQ(ds.Sort(), r.sort);
        EXPECT_EQ(Column(ds, "id"), r.ids) << r.sort;
    }
    // The sort orders the records already read; data changed under the data set shows after
    // Refresh, which runs the query again and keeps the sort.
    Exec(file, "INSERT INTO t VALUES (6, 'Eve', 1, 1, NULL, NULL, NULL, 1, 1, 'f')");
    ds.SetSort("grp ASC ");
    EXPECT_EQ(Column(ds, "id"), "5|2|4|1|3|");
    ds.Refresh();
    EXPECT_EQ(ds.Sort(), "grp ASC ");
    // Record 6 has grp 1 and comes last in the query, so it lands behind 2 and 4 in that group.
    EXPECT_EQ(Column(ds, "id"), "5|2|4|6|1|3|");
    ds.First();
    // The pointer was fetched before the sorts and the refresh, yet it reads the current record:
    // null for id 5, then 1 for id 2.
    EXPECT_TRUE(grp->IsNull());
    ds.Next();
    EXPECT_EQ(grp->AsInteger(), 1);
}

TEST(SqliteDataSet, UnknownOrCraftedSortFieldRaisesAndChangesNothing)
{
    const std::string file = MakeDb("sqlite_inject");
    TSqliteDataSet ds(file, "SELECT id, name FROM t");
    ds.Open();
    ds.SetSort("name ASC ");
    // Leaves a sort in force and the position on the second record, Bob. A rejected sort that had
    // reset either of them would show in the loop below.
    ds.Next();
    const char *bad[] = {
        "price ASC ",                               // a column of the table, not of the query
        "name ASC ,nope DESC ",
        "Name\"; DROP TABLE t; --  ASC",
        "name\" ASC; DROP TABLE t; -- ASC ",
        "(SELECT 1) ASC ",
        "1 ASC ",
        "DESC",
    };
    // The second entry starts with a valid key, so every key must be checked before the first one
    // takes effect.
    for (const char *b : bad) {
        EXPECT_THROW(ds.SetSort(b), EDatabaseError) << b;
        EXPECT_EQ(ds.Sort(), "name ASC ");
        EXPECT_EQ(ds.RecNo(), 2) << b;
        EXPECT_EQ(ds.FieldByName("name")->AsString(), "Bob") << b;
    }
    EXPECT_EQ(Column(ds, "name"), "Alice|Bob|Carol|Dan|张三|");
    EXPECT_EQ(CountRows(file, "t"), 5);
}

TEST(SqliteDataSet, BadQueriesAndValuesRaiseAndLeaveItClosed)
{
    const std::string file = MakeDb("sqlite_errors");
    Exec(file, "CREATE TABLE n (v INTEGER, d DATE, b BOOL); INSERT INTO n VALUES ('abc', NULL, NULL);"
               "CREATE TABLE d (d DATE); INSERT INTO d VALUES ('05/03/2024');");
    struct Row { std::string file; const char *sql; };
    // The cases fail at different stages: the file or the statement can't be used, the text is not
    // exactly one query that returns records, or a stored value doesn't fit its declared type.
    // INTEGER columns in SQLite keep 'abc' as text, so that last kind shows only when the record
    // is read.
    const Row rows[] = {
        {file + ".missing", "SELECT * FROM t"},
        {file, "SELECT * FROM nowhere"},
        {file, "SELEKT 1"},
        {file, ""},
        {file, "SELECT * FROM t; DELETE FROM t"},
        {file, "DELETE FROM t"},
        {file, "SELECT v FROM n"},
        {file, "SELECT d FROM d"},
    };
    for (const Row &r : rows) {
        TSqliteDataSet ds(r.file, r.sql);
        EXPECT_THROW(ds.Open(), EDatabaseError) << r.sql;
        EXPECT_FALSE(ds.Active()) << r.sql;
    }
    // Neither DELETE may have run, not even the one behind a valid SELECT.
    EXPECT_EQ(CountRows(file, "t"), 5);
    // The loop above already requires this query to raise; here the text is checked for the value,
    // the field and the record number, which counts from 1.
    try {
        TSqliteDataSet ds(file, "SELECT v FROM n");
        ds.Open();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(std::string(e.what()), "Value 'abc' of field 'v' in record 1 is not a valid integer");
    }
}

TEST(SqliteDataSet, ReadsManyRecordsFast)
{
    const std::string file = ScratchDir("sqlite_many") + "/many.db";
    Exec(file, "CREATE TABLE m (id INTEGER, name TEXT, amount NUMERIC);"
               "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 20000) "
               "INSERT INTO m SELECT i, 'name' || i, i * 0.01 FROM c;");
    TSqliteDataSet ds(file, "SELECT * FROM m");
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 20000);
    int64_t sum = 0;
    size_t length = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        sum += ds.FieldByName("AMOUNT")->AsCurrency().units;
        length += ds.FieldByName("name")->AsString().size();
    }
    // Record i holds i * 0.01, which is i * 100 units, so the sum is 200010000 * 100 =
    // 20001000000. Many of these products are inexact in binary, so a conversion that cut off the
    // fraction could miss a unit. The LL keeps the expected value out of 32-bit arithmetic.
    EXPECT_EQ(sum, 20000LL * 20001 / 2 * 100);
    // The shortest name, "name1", has 5 bytes and later ones are longer, so the total must exceed
    // 100000.
    EXPECT_GT(length, 20000u * 5);
    ds.SetSort("amount DESC ");
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 20000);
}

namespace {

// The ids of `sql` over `file` in SQLite's own ORDER BY `order`, ties in id order.
std::string SqliteOrder(const std::string &file, const std::string &sql, const std::string &order)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt *stmt = nullptr;
    // The query is wrapped so that the order applies to its result columns. The added id settles
    // ties the way a stable sort does over records read in id order.
    const std::string query = "SELECT id FROM (" + sql + ") ORDER BY " + order + ", id";
    std::string out;
    // A query that fails to compile returns SQLite's message instead of ids. It can't match an id
    // list, and it shows up in the test's output.
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out += std::to_string(sqlite3_column_int64(stmt, 0)) + "|";
    else
        out = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

} // namespace

TEST(SqliteDataSet, SortOrdersAsSqliteOrderBy)
{
    const std::string file = ScratchDir("sqlite_order") + "/order.db";
    // v has no type: numbers, texts and blobs side by side. Texts: Chinese (GBK order differs
    // from UTF-8 order: 张 D5C5 / U+5F20, 李 C0EE / U+674E), characters GBK lacks, equal values.
    Exec(file,
         "CREATE TABLE m (id INTEGER, s TEXT, v, i INTEGER, r REAL, d DATE, c DECIMAL(10,2), b BOOLEAN);"
         "INSERT INTO m VALUES (1, '张三', 1, 3, 1.5, '2024-03-05', 12.34, 1);"
         "INSERT INTO m VALUES (2, '李四', 2.5, -1, NULL, '2024-03-05 08:30:00', '0.30', 0);"
         "INSERT INTO m VALUES (3, 'Alice', 'abc', 3, -0.0, 2460000.5, 1234567.89, 'yes');"
         "INSERT INTO m VALUES (4, NULL, '张三', NULL, 2, 86400, NULL, NULL);"
         "INSERT INTO m VALUES (5, 'alice', X'00FF', 9223372036854775807, 1e-300, NULL, 5, 'no');"
         "INSERT INTO m VALUES (6, '张三', NULL, 3, 9007199254740993, '2023-12-31', 5.0, 1);"
         "INSERT INTO m VALUES (7, '', 9223372036854775807, 0, 1.5, '2024-03-05', 0.1, 0);"
         "INSERT INTO m VALUES (8, '中文', 9223372036854775807.0, -9223372036854775808, -7, 2460000.25, -3, 1);"
         "INSERT INTO m VALUES (11, '李四', 2, 7, 2.0, '2024-03-05', 12.34, 0);"
         "INSERT INTO m VALUES (12, ' ', 2.0, 7, NULL, NULL, NULL, 1);"
         "INSERT INTO m VALUES (13, '张三丰', 9007199254740993, 2, 3, '2024-01-01', 1, 1);"
         "INSERT INTO m VALUES (14, 'B', 9007199254740992.0, 2, 3, '2024-01-01', 1, 0);"
         "INSERT INTO m VALUES (17, 'Alice', 'ABC', 1, 0.1, '2024-03-05', 2, 0);");
    // UTF-8 as it stands: é (in GBK, but not kept by conversion), an emoji and a euro sign
    // (GBK has neither), a middle dot; a blob.
    ExecUtf8(file, "INSERT INTO m VALUES (9, 'caf\xC3\xA9', '10', 1, 0.1, '2024-03-05 08:30:00', 0.30, 0);"
                   "INSERT INTO m VALUES (10, '\xF0\x9F\x98\x80', '9', 3, 1.5, 1700000000, 12.345, 1);"
                   "INSERT INTO m VALUES (15, 'a\xC2\xB7\x62', X'41', 5, -0.5, '2024-02-29', 2, 1);"
                   "INSERT INTO m VALUES (16, '\xE6\x9D\x8E\xE2\x82\xAC', '\xF0\x9F\x98\x81', 5, -0.5, "
                   "'2024-02-29', 2, 1);"
                   "INSERT INTO m VALUES (18, '\xF0\x9F\x98\x81', '\xF0\x9F\x98\x80', 5, -0.5, '2024-02-29', 2, 1);"
                   "INSERT INTO m VALUES (19, '\xE2\x82\xAC', 'caf\xC3\xA9', 4, 1, '2024-02-29', 2, 1);");
    // Records 11 to 14 and 17 are inserted before 9 and 10, so without ORDER BY id ties would come
    // out in insertion order and differ from SqliteOrder.
    const std::string sql = "SELECT * FROM m ORDER BY id";
    TSqliteDataSet ds(file, sql);
    ds.Open();
    // Column v sets the integer 9007199254740993 beside the real 9007199254740992.0. Compared as
    // doubles the two would be equal, so the sort must compare integers with reals exactly, as
    // SQLite does.
    const char *orders[] = {"s", "v", "i", "r", "d", "c", "b", "id", "s, v", "i, s", "r, c", "d, i"};
    for (const char *order : orders) {
        for (bool descending : {false, true}) {
            // Every key of the entry in the same direction.
            std::string sortText, orderBy;
            std::string rest = order;
            // Builds both spellings of the order from one entry. Descending, "s, v" becomes "s
            // DESC ,v DESC " for the data set and "s DESC , v DESC " for SQLite. On the last key
            // find returns npos, so substr takes the whole rest and the loop ends.
            while (!rest.empty()) {
                const size_t comma = rest.find(',');
                const std::string key = Trim(rest.substr(0, comma));
                rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
                const char *direction = descending ? " DESC " : " ASC ";
                sortText += (sortText.empty() ? "" : ",") + key + direction;
                orderBy += (orderBy.empty() ? "" : ", ") + key + direction;
            }
            ds.SetSort(sortText);
            // Each sort must start from the query's order and not from the previous sort, or ties
            // would no longer be in id order.
            EXPECT_EQ(Column(ds, "id"), SqliteOrder(file, sql, orderBy)) << sortText;
        }
    }
    // Mixed directions.
    ds.SetSort("i ASC ,s DESC ,v ASC ");
    // Ids 1, 3, 6 and 10 share i = 3. s descending puts the emoji of 10 first and Alice of 3 last;
    // 1 and 6 have equal names, and v ascending puts the null of 6 ahead of the 1. That part reads
    // 10, 6, 1, 3.
    EXPECT_EQ(Column(ds, "id"), SqliteOrder(file, sql, "i ASC, s DESC, v ASC"));
}

TEST(SqliteDataSet, SortNeedsNoDatabase)
{
    const std::string file = MakeDb("sqlite_sort_gone");
    TSqliteDataSet ds(file, "SELECT id, name FROM t");
    ds.Open();
    // With the file gone, the sort can work only on the records in memory. Refresh has to run the
    // query again, so it raises.
    std::remove(file.c_str());
    ds.SetSort("name DESC ");
    EXPECT_EQ(Column(ds, "name"), "张三|Dan|Carol|Bob|Alice|");
    EXPECT_THROW(ds.Refresh(), EDatabaseError);
}
