/*
 * Checks an in-memory table with typed fields, a current record and an optional sort order. TField
 * pointers read whichever record is current, so moving through the set changes what they return.
 * Several tests start from the three records that Fill appends before the set is opened. Bad
 * values, unknown names and bad sort texts must raise and leave records, fields, order and
 * position as they were.
 */
#include "classlib/DateUtils.h"
#include "classlib/Errors.h"
#include "classlib/MemDataSet.h"

#include <gtest/gtest.h>

using namespace quillmark::classlib;

namespace {

// Name, Qty, Price, Amount, Day, Paid
void Fill(TMemDataSet &ds)
{
    ds.AddField("Name", TFieldType::ftString);
    ds.AddField("Qty", TFieldType::ftInteger);
    ds.AddField("Price", TFieldType::ftFloat);
    ds.AddField("Amount", TFieldType::ftCurrency);
    ds.AddField("Day", TFieldType::ftDateTime);
    ds.AddField("Paid", TFieldType::ftBoolean);
    // Values may come in another type than their field and are converted on the way in, here text
    // for a currency and for a date.
    ds.AppendRecord({"张三", 3, 2.5, "7.50", "2024-03-05", true});
    // TCurrency counts ten-thousandths, so 123456 units are 12.3456.
    ds.AppendRecord({"Bob", nullptr, 0.1, TCurrency{123456}, "2024-03-05 08:30:00", false});
    ds.AppendRecord({"Alice", 3, nullptr, 12, EncodeDate(2023, 1, 2), nullptr});
}

// Collects one field's texts by walking from First to Eof, so the result follows the current sort
// order. The walk moves the cursor and leaves it at the end; a caller that needs a position has to
// set it again.
std::vector<std::string> Column(TDataSet &ds, const std::string &field)
{
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out.push_back(ds.FieldByName(field)->AsString());
    return out;
}

using Texts = std::vector<std::string>;

} // namespace

TEST(MemDataSet, NavigatesItsRecords)
{
    TMemDataSet ds;
    Fill(ds);
    EXPECT_FALSE(ds.Active());
    // A closed set counts no records, even though three have been appended.
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_THROW(ds.Next(), EDatabaseError);
    ds.Open();
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    ds.Next();
    EXPECT_EQ(ds.RecNo(), 3);
    // Standing on the last record is not yet Eof. It takes one more Next to set it, and RecNo then
    // stays at 3.
    EXPECT_FALSE(ds.Eof());
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 3);
    // Record 3 was still the current one at Eof, so Prior goes to 2 and clears Eof.
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.Eof());
    ds.Last();
    // Last sets Eof at once, unlike reaching the same record with Next.
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("name")->AsString(), "Alice");
    ds.SetRecNo(2);
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Bob");
    EXPECT_THROW(ds.SetRecNo(4), EDatabaseError);
    ds.Close();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(MemDataSet, EmptyDataSetIsAtEof)
{
    TMemDataSet ds;
    ds.AddField("A", TFieldType::ftString);
    ds.Open();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    // With no current record a field reads as null, and null reads as empty text.
    EXPECT_TRUE(ds.FieldByName("A")->IsNull());
    EXPECT_EQ(ds.FieldByName("A")->AsString(), "");
    // 0 is the bookmark of a set without a current record.
    EXPECT_EQ(ds.GetBookmark(), 0);
    ds.AppendRecord({"x"});
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("A")->AsString(), "x");
}

TEST(MemDataSet, FieldsHaveTypesAndDefaultTexts)
{
    TMemDataSet ds;
    Fill(ds);
    ds.Open();
    // The order is that of the AddField calls in Fill, which also gives each field its index.
    const TFieldType types[] = {TFieldType::ftString, TFieldType::ftInteger, TFieldType::ftFloat,
                                TFieldType::ftCurrency, TFieldType::ftDateTime, TFieldType::ftBoolean};
    ASSERT_EQ(ds.FieldCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ds.Fields(i)->DataType(), types[i]);
        EXPECT_EQ(ds.Fields(i)->Index(), i);
    }
    EXPECT_EQ(Column(ds, "Name"), (Texts{"张三", "Bob", "Alice"}));
    EXPECT_EQ(Column(ds, "Qty"), (Texts{"3", "", "3"}));
    EXPECT_EQ(Column(ds, "Price"), (Texts{"2.5", "0.1", ""}));
    EXPECT_EQ(Column(ds, "Amount"), (Texts{"7.5", "12.3456", "12"}));
    EXPECT_EQ(Column(ds, "Day"), (Texts{"2024-03-05", "2024-03-05 08:30:00", "2023-01-02"}));
    EXPECT_EQ(Column(ds, "Paid"), (Texts{"True", "False", ""}));
}

TEST(MemDataSet, ConversionsAndNulls)
{
    TMemDataSet ds;
    Fill(ds);
    ds.AddField("Code", TFieldType::ftString);   // added later: null in existing records
    ds.Open();
    // These pointers are fetched once and used again after Next and SetFieldValue, so they must
    // follow the current record and its changes.
    TField *qty = ds.FieldByName("Qty");
    TField *amount = ds.FieldByName("Amount");
    TField *day = ds.FieldByName("Day");
    TField *name = ds.FieldByName("Name");
    TField *code = ds.FieldByName("Code");
    EXPECT_TRUE(code->IsNull());
    EXPECT_EQ(qty->AsInteger(), 3);
    EXPECT_EQ(qty->AsFloat(), 3.0);
    // Currency units are ten-thousandths: 3 becomes 30000, and 7.5 becomes 75000.
    EXPECT_EQ(qty->AsCurrency().units, 30000);
    EXPECT_EQ(amount->AsCurrency().units, 75000);
    EXPECT_EQ(amount->AsFloat(), 7.5);
    EXPECT_EQ(amount->AsInteger(), 8);   // 7.5 rounds half to even
    EXPECT_EQ(day->AsDateTime(), EncodeDate(2024, 3, 5));
    EXPECT_THROW(day->AsBoolean(), EConvertError);
    EXPECT_THROW(name->AsInteger(), EConvertError);
    EXPECT_THROW(name->AsDateTime(), EConvertError);
    EXPECT_TRUE(ds.FieldByName("Paid")->AsBoolean());

    ds.Next();   // Bob: Qty null
    EXPECT_TRUE(qty->IsNull());
    EXPECT_EQ(qty->AsInteger(), 0);
    EXPECT_EQ(qty->AsFloat(), 0.0);
    EXPECT_EQ(qty->AsString(), "");
    // 08:30 is 8.5 of 24 hours. Subtracting two values near 45000 leaves a small rounding error,
    // so the check allows 1e-9 days, about 0.09 ms.
    EXPECT_NEAR(day->AsDateTime() - EncodeDate(2024, 3, 5), 8.5 / 24, 1e-9);

    ds.SetFieldValue("Code", "42");
    EXPECT_EQ(code->AsInteger(), 42);
    ds.SetFieldValue("Qty", "7");
    EXPECT_EQ(qty->AsInteger(), 7);
    EXPECT_THROW(ds.SetFieldValue("Qty", "seven"), EConvertError);
    // A value that fails to convert leaves the 7 stored before it.
    EXPECT_EQ(qty->AsInteger(), 7);
    ds.SetFieldValue("Qty", nullptr);
    EXPECT_TRUE(qty->IsNull());
}

TEST(MemDataSet, BadRecordsAppendNothing)
{
    TMemDataSet ds;
    Fill(ds);
    ds.Open();
    // The bad value sits one column further right in each of these calls. Values before it convert
    // well, so a record stored piece by piece would leave a partial row behind.
    EXPECT_THROW(ds.AppendRecord({"x", "not a number"}), EConvertError);
    EXPECT_THROW(ds.AppendRecord({"x", 1, 1.0, "1.5.2"}), EConvertError);
    EXPECT_THROW(ds.AppendRecord({"x", 1, 1.0, 1, "2024-02-30"}), EConvertError);
    EXPECT_THROW(ds.AppendRecord({"x", 1, 1.0, 1, nullptr, "maybe"}), EConvertError);
    // Seven values for six fields are an error of the data set, not of a conversion, hence the
    // other exception type.
    EXPECT_THROW(ds.AppendRecord({1, 2, 3, 4, 5, true, 7}), EDatabaseError);
    EXPECT_EQ(ds.RecordCount(), 3);
    // Names must be unique regardless of ASCII case, so "qty" clashes with "Qty".
    EXPECT_THROW(ds.AddField("qty", TFieldType::ftString), EDatabaseError);
    EXPECT_THROW(ds.AddField(" ", TFieldType::ftString), EDatabaseError);
    EXPECT_EQ(ds.FieldCount(), 6);
}

TEST(MemDataSet, FieldLookupIgnoresAsciiCaseAndRaisesWhenAbsent)
{
    TMemDataSet ds;
    ds.AddField("金额Total", TFieldType::ftCurrency);
    ds.Open();
    EXPECT_NE(ds.FindField("金额TOTAL"), nullptr);
    EXPECT_EQ(ds.FindField("金额TOTAL"), ds.FieldByName("金额total"));
    // The whole name has to match; a leading part of it finds nothing.
    EXPECT_EQ(ds.FindField("金额"), nullptr);
    EXPECT_EQ(ds.FindField(""), nullptr);
    try {
        ds.FieldByName("Missing");
        FAIL() << "no exception";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(std::string(e.what()), "Field 'Missing' not found");
    }
    EXPECT_THROW(ds.Fields(1), EDatabaseError);
}

TEST(MemDataSet, BookmarkRestoresTheRecordAcrossASort)
{
    TMemDataSet ds;
    Fill(ds);
    ds.Open();
    ds.Next();   // Bob
    const TBookmark mark = ds.GetBookmark();
    ds.First();
    ds.SetSort("Name ASC ");
    // The current record was 张三 before the sort. Sorting moves to the first record of the new
    // order, which is why a caller that wants its place back needs a bookmark.
    EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Alice");
    ds.GotoBookmark(mark);
    EXPECT_EQ(ds.FieldByName("Name")->AsString(), "Bob");
    EXPECT_EQ(ds.RecNo(), 2);   // Alice, Bob, 张三
    // A bookmark taken past the end restores Eof too.
    ds.Last();
    const TBookmark end = ds.GetBookmark();
    ds.First();
    ds.GotoBookmark(end);
    EXPECT_TRUE(ds.Eof());
    EXPECT_THROW(ds.GotoBookmark(999), EDatabaseError);
}

TEST(MemDataSet, SortIsStableAndTyped)
{
    TMemDataSet ds;
    ds.AddField("Group", TFieldType::ftInteger);
    ds.AddField("Seq", TFieldType::ftString);
    ds.AddField("Day", TFieldType::ftDateTime);
    // Seq names the records a to g in the order they are appended, and Day falls from the 7th to
    // the 1st, so sorting by Day alone reverses them.
    const int groups[] = {2, 1, 2, 10, 1, 2, -1};   // -1: null
    for (int i = 0; i < 7; ++i) {
        TFieldValue group = groups[i] < 0 ? TFieldValue() : TFieldValue(groups[i]);
        ds.AppendRecord({group, std::string(1, static_cast<char>('a' + i)), EncodeDate(2024, 1, 7 - i)});
    }
    ds.Open();
    struct Row { const char *sort; const char *order; };
    // Group 1 holds b and e, group 2 holds a, c and f, group 10 holds d, and g is null. Descending
    // order reverses the groups but not the ties, giving d, acf, be, g. An empty sort text
    // restores the order of appending, a name may stand in brackets, and empty parts between
    // commas are skipped.
    const Row rows[] = {
        {"", "abcdefg"},
        {"Group ASC ", "gbeacfd"},          // null first, ties keep their order, 10 after 2
        {"Group DESC ", "dacfbeg"},
        {"group asc ,Seq DESC ", "gebfcad"},
        {"[Group] DESC,Seq DESC", "dfcaebg"},
        {"Day ASC ", "gfedcba"},
        {" Group ASC , , Seq ASC ", "gbeacfd"},
    };
    for (const Row &r : rows) {
        ds.SetSort(r.sort);
        std::string order;
        for (const std::string &s : Column(ds, "Seq"))
            order += s;
        EXPECT_EQ(order, r.order) << r.sort;
        // The text comes back exactly as given, blanks and empty parts included.
        EXPECT_EQ(ds.Sort(), r.sort);
    }
}

TEST(MemDataSet, UnknownSortFieldRaisesAndChangesNothing)
{
    TMemDataSet ds;
    Fill(ds);
    ds.Open();
    ds.SetSort("Name DESC ");
    // The cursor leaves the first record so that a failed sort that reset the position would show.
    ds.Next();
    // In descending order 张三 comes first, as its GBK bytes are higher than ASCII letters.
    const Texts before = {"张三", "Bob", "Alice"};
    // "Name ASC ,Nope DESC " starts with a valid part, so every part has to be checked before the
    // order changes.
    const char *bad[] = {"Nope ASC ", "Name ASC ,Nope DESC ", "ASC", "Name\"; DROP TABLE t; --  ASC", "[Name"};
    for (const char *b : bad) {
        EXPECT_THROW(ds.SetSort(b), EDatabaseError) << b;
        EXPECT_EQ(ds.Sort(), "Name DESC ");
        EXPECT_EQ(ds.RecNo(), 2) << b;
    }
    EXPECT_EQ(Column(ds, "Name"), before);
}
