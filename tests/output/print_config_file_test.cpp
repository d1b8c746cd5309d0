// The print-settings record, its file and its .ini: reading, writing, and bad input.
#include "output/RvFormSetup.h"

#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "report_service/RvrptGlobal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using namespace quillmark::output;
using namespace quillmark::test;
using quillmark::report::GetParamValue;
using quillmark::report::TSort;

namespace {

// Fixture for the loading tests. DriverName carries blanks so that trimming shows, and there are
// no elements for copies, page range or paper size, so those must come out as defaults. SortFields
// packs its entries as an order digit followed by the field name, separated by semicolons.
const char *const kOneReport = R"(<?xml version="1.0" encoding="GBK"?>
<PrinterSet>
  <PARAMETERS>
    <PARAMETER><NAME>PrintConfirm</NAME><VALUE>1</VALUE></PARAMETER>
  </PARAMETERS>
  <Report>
    <Name>sales.xml</Name>
    <Printer>
      <DriverName> Office </DriverName>
      <Paper>A4</Paper>
      <Bins>Tray 1</Bins>
      <ScaleType>1</ScaleType>
      <Scale>80</Scale>
      <Orient>1</Orient>
      <OffSetY>2.5</OffSetY>
      <OffSetX>-3</OffSetX>
      <SortFields>1Amount;0Name</SortFields>
    </Printer>
  </Report>
</PrinterSet>
)";

// Returns the path so a call can be passed straight to Loaded. The name only matters when one test
// needs two settings files in the same folder.
std::string WriteSetup(const std::string &dir, const std::string &xml, const std::string &name = "setup.xml")
{
    const std::string path = dir + "/" + name;
    WriteFile(path, xml);
    return path;
}

// Loads a record the way a caller does. A true result is expected even when the file is missing or
// broken, because the loader then falls back to defaults. A failed expectation is recorded, but
// the record is still returned to the test.
TPrintConfig Loaded(const std::string &setup, const std::string &config, bool storePosition = true,
                    quillmark::report::TSortFields sort = {})
{
    TPrintConfig c;
    // StorePosition and SortFields are inputs to the load as well as parts of the record, so they
    // have to be set before the call.
    c.StorePosition = storePosition;
    c.SortFields = std::move(sort);
    EXPECT_TRUE(LoadPrintConfig(setup, config, c));
    return c;
}

// The state after a load that found nothing for the report. It differs from a fresh record, which
// is all zero: here Valid is set, the scale is 100, copies and both page numbers are 1, and the
// paper is 200 by 200. ParamText and SortFields are left to the calling test.
void ExpectDefaults(const TPrintConfig &c)
{
    EXPECT_TRUE(c.Valid);
    EXPECT_EQ(c.DriverName, "");
    EXPECT_EQ(c.Paper, "");
    EXPECT_EQ(c.Bins, "");
    EXPECT_EQ(c.Orient, 0);
    EXPECT_EQ(c.ScaleType, 0);
    EXPECT_EQ(c.Scale, 100);
    EXPECT_EQ(c.RangeType, 0);
    EXPECT_EQ(c.PageFrom, 1);
    EXPECT_EQ(c.PageTo, 1);
    EXPECT_EQ(c.Copies, 1);
    EXPECT_EQ(c.OffSetY, 0.0);
    EXPECT_EQ(c.OffSetX, 0.0);
    EXPECT_EQ(c.PaperLength, 200.0);
    EXPECT_EQ(c.PaperWidth, 200.0);
}

// Builds a document with a single entry. Both arguments go in as raw markup without escaping, so
// they must already be well-formed.
std::string Printer(const std::string &inner, const std::string &name = "sales.xml")
{
    return "<PrinterSet><Report><Name>" + name + "</Name><Printer>" + inner + "</Printer></Report></PrinterSet>";
}

} // namespace

// Valid separates a record that was never loaded from one loaded with defaults. The zero scale and
// zero copies here become 100 and 1 once a load has run.
TEST(PrintConfigRecord, NeverLoadedIsNotValidAndAllZero)
{
    TPrintConfig c;
    EXPECT_FALSE(c.Valid);
    EXPECT_EQ(c.Scale, 0);
    EXPECT_EQ(c.Copies, 0);
    EXPECT_EQ(c.PaperWidth, 0.0);
}

TEST(LoadPrintConfig, ReadsTheReportsEntry)
{
    const std::string dir = ScratchDir("pc-read");
    // Only the last part of the report path is compared with the entry's Name, so the folder plays
    // no role.
    TPrintConfig c = Loaded(WriteSetup(dir, kOneReport), "/any/where/sales.xml");
    EXPECT_TRUE(c.Valid);
    EXPECT_EQ(c.DriverName, "Office");  // trimmed
    EXPECT_EQ(c.Paper, "A4");
    EXPECT_EQ(c.Bins, "Tray 1");
    EXPECT_EQ(c.ScaleType, 1);
    EXPECT_EQ(c.Scale, 80);
    EXPECT_EQ(c.Orient, 1);
    EXPECT_DOUBLE_EQ(c.OffSetY, 2.5);
    EXPECT_DOUBLE_EQ(c.OffSetX, -3);
    // "1Amount;0Name" gives two entries, the first with Order "1" and Field "Amount". The size
    // check is an ASSERT because the lines below index into the list.
    ASSERT_EQ(c.SortFields.size(), 2u);
    EXPECT_EQ(c.SortFields[0].Field, "Amount");
    EXPECT_EQ(c.SortFields[0].Order, "1");
    // From here on the fixture has no matching element, so the defaults must appear next to the
    // values that were read.
    EXPECT_EQ(c.Copies, 1);
    EXPECT_EQ(c.RangeType, 0);
    EXPECT_EQ(c.PaperLength, 200.0);
    EXPECT_EQ(GetParamValue(c.ParamText, "PrintConfirm"), "1");
}

TEST(LoadPrintConfig, WithoutStorePositionOrientAndOffsetsStayDefault)
{
    const std::string dir = ScratchDir("pc-nostore");
    // The entry holds Orient 1 and offsets 2.5 and -3, yet all three must stay at 0. Scale is not
    // a position value and is still read as 80.
    TPrintConfig c = Loaded(WriteSetup(dir, kOneReport), "sales.xml", false);
    EXPECT_EQ(c.Orient, 0);
    EXPECT_EQ(c.OffSetY, 0.0);
    EXPECT_EQ(c.OffSetX, 0.0);
    EXPECT_EQ(c.Scale, 80);
}

TEST(LoadPrintConfig, CallersSortFieldsWin)
{
    const std::string dir = ScratchDir("pc-sort");
    // Sort fields given by the caller replace those of the file and are not merged with them: the
    // result has one entry, not three.
    TPrintConfig c = Loaded(WriteSetup(dir, kOneReport), "sales.xml", true, {TSort{"Date", "0"}});
    ASSERT_EQ(c.SortFields.size(), 1u);
    EXPECT_EQ(c.SortFields[0].Field, "Date");
}

TEST(LoadPrintConfig, MissingFileGivesDefaultsAndSkipsTheIni)
{
    const std::string dir = ScratchDir("pc-missing");
    // This ini would switch the confirmation on if it were read, so an empty ParamText below
    // proves that it was skipped.
    WriteFile(dir + "/setup.ini", "[SysConfig]\nPrintConfirmVisible=1\n");
    TPrintConfig c = Loaded(dir + "/setup.xml", "sales.xml");
    ExpectDefaults(c);
    EXPECT_EQ(c.ParamText, "");
    // Loading must not create the settings file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(dir + "/setup.xml"));
}

TEST(LoadPrintConfig, BrokenFileGivesDefaultsAndSkipsTheIni)
{
    const std::string dir = ScratchDir("pc-broken");
    WriteFile(dir + "/setup.ini", "[SysConfig]\nPrintConfirmVisible=1\n");
    // Different ways to fail parsing, among them an unclosed element, plain text and mismatched
    // tags. None may leave a half-filled record behind.
    for (const char *text : {"<PrinterSet><Report>", "not xml at all", "<a></b>", "\xff\xfe<\x00"}) {
        const std::string setup = WriteSetup(dir, text);
        TPrintConfig c = Loaded(setup, "sales.xml");
        ExpectDefaults(c);
        EXPECT_EQ(c.ParamText, "") << text;
        EXPECT_EQ(ReadFile(setup), text);  // never rewritten
    }
}

// The ini text and whether it should switch the confirmation on.
struct IniCase {
    const char *ini;
    bool visible;
};
// Named by its fields: the default printer would read the struct's padding bytes.
void PrintTo(const IniCase &c, std::ostream *os) { *os << c.ini << (c.visible ? " visible" : ""); }

class PrintConfirmIni : public ::testing::TestWithParam<IniCase> {};

TEST_P(PrintConfirmIni, OnlyExactlyOneSwitchesItOn)
{
    const std::string dir = ScratchDir("pc-ini");
    const std::string setup = WriteSetup(dir, "<PrinterSet/>");
    // The ini is found beside the settings file under the same base name, so setup.xml goes with
    // setup.ini. The XML has to be readable, or the ini would not be looked at.
    WriteFile(dir + "/setup.ini", GetParam().ini);
    TPrintConfig c = Loaded(setup, "sales.xml");
    // The ini key PrintConfirmVisible arrives in ParamText under a different name,
    // chkYlqxqrVisible. When it is off the lookup gives an empty string, not "0".
    EXPECT_EQ(GetParamValue(c.ParamText, "chkYlqxqrVisible"), GetParam().visible ? "1" : "");
}

// Section and key are matched without regard to case, and blanks around the equals sign are
// dropped. The value is compared as text, not as a number, so "01" and "yes" both leave it off.
// The same key in another section has no effect.
INSTANTIATE_TEST_SUITE_P(Values, PrintConfirmIni, ::testing::Values(
    IniCase{"[SysConfig]\nPrintConfirmVisible=1\n", true},
    IniCase{"[sysconfig]\nprintconfirmvisible = 1\n", true},
    IniCase{"[SysConfig]\nPrintConfirmVisible=0\n", false},
    IniCase{"[SysConfig]\nPrintConfirmVisible=yes\n", false},
    IniCase{"[SysConfig]\nPrintConfirmVisible=01\n", false},
    IniCase{"[Other]\nPrintConfirmVisible=1\n", false},
    IniCase{"", false}));

// One settings document and the driver name it should yield for the fixed report path
// /reports/sales.xml. The xml is a std::string because many cases are put together by Printer at
// run time.
struct EntryCase {
    const char *name;
    std::string xml;
    const char *driver;   // expected DriverName; "" means defaults
};
// Prints the short name, so a failing case is not reported with its whole document.
void PrintTo(const EntryCase &c, std::ostream *os) { *os << c.name; }

class ReportEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(ReportEntry, KeyIsTheFileNameComparedExactly)
{
    const std::string dir = ScratchDir("pc-entry");
    TPrintConfig c = Loaded(WriteSetup(dir, GetParam().xml), "/reports/sales.xml");
    // A report without a matching entry still gives a valid record, only with defaults.
    EXPECT_TRUE(c.Valid);
    EXPECT_EQ(c.DriverName, GetParam().driver);
}

// A difference in case, surrounding blanks or a folder in the Name each prevents a match, although
// other texts in the file are trimmed. Of two equal names the first wins. The element names of the
// root and of the entry do not matter, and comments are passed over. A file of zero length counts
// as unreadable and gives defaults.
INSTANTIATE_TEST_SUITE_P(Entries, ReportEntry, ::testing::Values(
    EntryCase{"Exact", Printer("<DriverName>A</DriverName>"), "A"},
    EntryCase{"OtherCase", Printer("<DriverName>A</DriverName>", "Sales.xml"), ""},
    EntryCase{"Blanks", Printer("<DriverName>A</DriverName>", " sales.xml "), ""},
    EntryCase{"WithDirectory", Printer("<DriverName>A</DriverName>", "/reports/sales.xml"), ""},
    EntryCase{"FirstOfTwo",
              "<PrinterSet><Report><Name>sales.xml</Name><Printer><DriverName>first</DriverName></Printer></Report>"
              "<Report><Name>sales.xml</Name><Printer><DriverName>second</DriverName></Printer></Report></PrinterSet>",
              "first"},
    EntryCase{"AnyElementName",
              "<PrinterSet><!-- c --><Entry><Name>sales.xml</Name><Printer><DriverName>B</DriverName></Printer></Entry></PrinterSet>",
              "B"},
    EntryCase{"AnyRoot", "<Root><Report><Name>sales.xml</Name><Printer><DriverName>C</DriverName></Printer></Report></Root>", "C"},
    EntryCase{"NoPrinter", "<PrinterSet><Report><Name>sales.xml</Name></Report></PrinterSet>", ""},
    EntryCase{"Empty", "", ""}));

// The markup inside Printer and the four values expected from it. Elements a case leaves out are
// checked too, so an error in one number must not disturb the others.
struct NumberCase {
    const char *inner;
    int scaleType;
    int scale;
    double offsetY;
    int orient;
};
void PrintTo(const NumberCase &c, std::ostream *os) { *os << c.inner; }

class PrinterNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PrinterNumbers, MissingOrUnconvertibleGiveTheDefault)
{
    const NumberCase &n = GetParam();
    const std::string dir = ScratchDir("pc-numbers");
    TPrintConfig c = Loaded(WriteSetup(dir, Printer(n.inner)), "sales.xml");
    EXPECT_EQ(c.ScaleType, n.scaleType);
    EXPECT_EQ(c.Scale, n.scale);
    EXPECT_DOUBLE_EQ(c.OffSetY, n.offsetY);
    EXPECT_EQ(c.Orient, n.orient);
}

// A number that cannot be converted gives the default, while one that converts but lies outside
// the range is limited. So 99999999999, too large for an int, gives scale 100, but -40 gives 1.
// Orient has no such limit: 7 and -1 come through unchanged, and 1.5 is no integer and gives 0.
// For offsets a decimal comma, an overflow such as 1e999 and nan all give 0, while exponent
// notation is accepted.
INSTANTIATE_TEST_SUITE_P(Values, PrinterNumbers, ::testing::Values(
    NumberCase{"<ScaleType>abc</ScaleType>", 0, 100, 0, 0},
    NumberCase{"<ScaleType>1</ScaleType><Scale>75</Scale>", 1, 75, 0, 0},
    NumberCase{"<Scale></Scale><OffSetY>2.5</OffSetY>", 0, 100, 2.5, 0},
    NumberCase{"<Scale>99999999999</Scale><Orient>7</Orient>", 0, 100, 0, 7},
    NumberCase{"<Scale>-40</Scale><Orient>-1</Orient>", 0, 1, 0, -1},
    NumberCase{"<OffSetY>2,5</OffSetY>", 0, 100, 0, 0},
    NumberCase{"<OffSetY>1e999</OffSetY>", 0, 100, 0, 0},
    NumberCase{"<OffSetY>nan</OffSetY>", 0, 100, 0, 0},
    NumberCase{"<OffSetY>1E-5</OffSetY>", 0, 100, 1e-5, 0},
    NumberCase{"<Orient>1.5</Orient>", 0, 100, 0, 0}));

// The scale is kept as text so that values that are not integers can be listed as well.
struct ScaleCase {
    const char *text;
    int scale;
};
void PrintTo(const ScaleCase &c, std::ostream *os) { *os << c.text; }

class UserScaleFromFile : public ::testing::TestWithParam<ScaleCase> {};

// The dialog's spin edit keeps a scale within 1 .. 150; a hand-edited file is read the same way.
TEST_P(UserScaleFromFile, IsBroughtIntoTheDialogsRange)
{
    const std::string dir = ScratchDir("pc-scale");
    // ScaleType 1 is written in every case so that the scale is tested together with the
    // user-defined setting.
    const std::string inner = std::string("<ScaleType>1</ScaleType><Scale>") + GetParam().text + "</Scale>";
    TPrintConfig c = Loaded(WriteSetup(dir, Printer(inner)), "sales.xml");
    EXPECT_EQ(c.ScaleType, 1);
    EXPECT_EQ(c.Scale, GetParam().scale);
}

// Conversion comes first, limiting second. 151 and 2147483647 both fit an int and are cut to 150,
// and -2147483648 is raised to 1. 1e308 is not read as an integer, so it gives the default 100 and
// not the upper limit.
INSTANTIATE_TEST_SUITE_P(Values, UserScaleFromFile, ::testing::Values(
    ScaleCase{"0", 1}, ScaleCase{"-1", 1}, ScaleCase{"-2147483648", 1}, ScaleCase{"1", 1},
    ScaleCase{"150", 150}, ScaleCase{"151", 150}, ScaleCase{"2147483647", 150},
    ScaleCase{"abc", 100}, ScaleCase{"1e308", 100}, ScaleCase{"NaN", 100}));

TEST(LoadPrintConfig, ParametersSkipIncompleteEntriesAndTheLaterWins)
{
    const std::string dir = ScratchDir("pc-params");
    // An entry needs a NAME that is not blank and a VALUE element, which may itself be empty. The
    // element name of the entry is free, as ANY shows. All PARAMETERS blocks are read in document
    // order, so the second Shared replaces the first, and its value is trimmed.
    const std::string xml = R"(<PrinterSet>
  <PARAMETERS>
    <PARAMETER><VALUE>no name</VALUE></PARAMETER>
    <PARAMETER><NAME> </NAME><VALUE>blank name</VALUE></PARAMETER>
    <PARAMETER><NAME>NoValue</NAME></PARAMETER>
    <PARAMETER><NAME>Empty</NAME><VALUE/></PARAMETER>
    <ANY><NAME>Shared</NAME><VALUE>first</VALUE></ANY>
    <PARAMETER><NAME>Odd</NAME><VALUE>a=b;c</VALUE></PARAMETER>
  </PARAMETERS>
  <PARAMETERS>
    <PARAMETER><NAME>Shared</NAME><VALUE> second </VALUE></PARAMETER>
  </PARAMETERS>
</PrinterSet>)";
    TPrintConfig c = Loaded(WriteSetup(dir, xml), "sales.xml");
    EXPECT_EQ(GetParamValue(c.ParamText, "Shared"), "second");
    // The value contains an equals sign and a semicolon and must still come back whole.
    EXPECT_EQ(GetParamValue(c.ParamText, "Odd"), "a=b;c");
    // Searching the raw text shows that the name was kept although its value is empty.
    EXPECT_NE(c.ParamText.find("Empty="), std::string::npos);
    EXPECT_EQ(c.ParamText.find("NoValue"), std::string::npos);
    EXPECT_EQ(c.ParamText.find("no name"), std::string::npos);
    EXPECT_EQ(c.ParamText.find("blank name"), std::string::npos);
}

TEST(LoadPrintConfig, GbkAndUtf8FilesGiveGbkText)
{
    const std::string dir = ScratchDir("pc-gbk");
    const std::string driverGbk = "财务打印机";
    const std::string keyGbk = "销售报表.xml";
    // The same document once in GBK and once in UTF-8.
    const std::string bodyGbk = Printer("<DriverName>" + driverGbk + "</DriverName>", keyGbk);
    const std::string gbkFile =
        WriteSetup(dir, "<?xml version=\"1.0\" encoding=\"GBK\"?>" + bodyGbk, "gbk.xml");
    // The body is converted before the declaration is put in front, so the declared encoding and
    // the actual bytes agree.
    const std::string utf8File = WriteSetup(
        dir, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + quillmark::classlib::toUtf8(bodyGbk), "utf8.xml");
    // The record holds GBK text whatever the file's encoding, so both files must give the same
    // driver name. The report name is not ASCII either, which means the entry is only found if
    // Name was converted before the comparison.
    for (const std::string &file : {gbkFile, utf8File}) {
        TPrintConfig c = Loaded(file, "/data/" + keyGbk);
        EXPECT_EQ(c.DriverName, driverGbk) << file;
    }
}

TEST(LoadPrintConfig, NumbersIgnoreTheLocale)
{
    const std::string dir = ScratchDir("pc-locale");
    const std::string setup = WriteSetup(dir, Printer("<OffSetY>2.5</OffSetY><OffSetX>-0.25</OffSetX>"));
    // Both locales write a decimal comma, under which a locale-dependent conversion would stop at
    // the point and read 2.5 as 2. setlocale returns null when a locale is not installed, and the
    // numeric locale then stays as it was.
    const char *german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!german)
        german = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    TPrintConfig c = Loaded(setup, "sales.xml");
    // The locale belongs to the whole process, so it is put back before the checks and does not
    // reach later tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_DOUBLE_EQ(c.OffSetY, 2.5);
    EXPECT_DOUBLE_EQ(c.OffSetX, -0.25);
}

// ---------------------------------------------------------------------------------------------

namespace {

// A record as it stands when the setup dialog is confirmed. Orientation, scale and offsets differ
// from the load defaults, so a value lost on the way to the file shows up when it is read back.
// Sort fields and ParamText start empty, and StorePosition is on so that orientation and offsets
// are written.
TPrintConfig DialogRecord()
{
    TPrintConfig c;
    c.Valid = true;
    c.DriverName = "Office on qmpdf:/out";
    c.Paper = "A4";
    c.Bins = "Auto";
    c.Orient = 1;
    c.ScaleType = 1;
    c.Scale = 90;
    c.OffSetY = 2.5;
    c.OffSetX = -3;
    c.StorePosition = true;
    return c;
}

// The dialog delivers the sort twice: as a list for the record and as text for the file. Both must
// say the same, so "Amount" with order "1" becomes "1Amount".
TSetupDialogValues SortBy(const std::string &field, const std::string &order)
{
    TSetupDialogValues v;
    v.SortFields = {TSort{field, order}};
    v.SortText = order + field;
    return v;
}

} // namespace

TEST(WritePrintConfig, FirstSaveBuildsTheEntryInOrder)
{
    const std::string dir = ScratchDir("pc-first");
    // Saving needs an existing file with a PrinterSet root; only the entry below it is created.
    const std::string setup = WriteSetup(dir, "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<PrinterSet/>\n");
    TPrintConfig c = DialogRecord();
    // Filled beforehand to show that a successful save leaves the message alone.
    std::string msg = "keep";
    ASSERT_TRUE(WritePrintConfig(setup, dir + "/sales.xml", c, SortBy("Amount", "1"), msg));
    EXPECT_EQ(msg, "keep");
    // Comparing the whole text pins down the element order, the indentation, the kept declaration
    // and the shortest number form, 2.5 and -3. There is no PARAMETERS block because the dialog
    // values do not show the confirmation.
    EXPECT_EQ(ReadFile(setup), "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                               "<PrinterSet>\n"
                               "  <Report>\n"
                               "    <Name>sales.xml</Name>\n"
                               "    <Printer>\n"
                               "      <DriverName>Office on qmpdf:/out</DriverName>\n"
                               "      <Paper>A4</Paper>\n"
                               "      <Bins>Auto</Bins>\n"
                               "      <ScaleType>1</ScaleType>\n"
                               "      <Scale>90</Scale>\n"
                               "      <Orient>1</Orient>\n"
                               "      <OffSetY>2.5</OffSetY>\n"
                               "      <OffSetX>-3</OffSetX>\n"
                               "      <SortFields>1Amount</SortFields>\n"
                               "    </Printer>\n"
                               "  </Report>\n"
                               "</PrinterSet>\n");
    // After the save the record has taken over the sort fields chosen in the dialog.
    ASSERT_EQ(c.SortFields.size(), 1u);
    EXPECT_EQ(c.SortFields[0].Field, "Amount");
}

TEST(WritePrintConfig, VisibleConfirmationComesFirstAndReachesTheRecord)
{
    const std::string dir = ScratchDir("pc-confirm");
    const std::string setup = WriteSetup(dir, "<PrinterSet/>");
    TPrintConfig c = DialogRecord();
    TSetupDialogValues v;
    // ConfirmVisible decides whether the setting is saved at all, ConfirmChecked whether it is
    // stored as 1 or 0.
    v.ConfirmVisible = true;
    v.ConfirmChecked = true;
    std::string msg;
    ASSERT_TRUE(WritePrintConfig(setup, "sales.xml", c, v, msg));
    EXPECT_EQ(GetParamValue(c.ParamText, "PrintConfirm"), "1");
    // Parsed again from disk, so the order is checked in the saved file: the parameters stand
    // before the report entry.
    quillmark::classlib::TXmlDocument doc(setup);
    auto *root = doc.DocumentElement();
    ASSERT_EQ(root->ChildCount(), 2);
    EXPECT_EQ(root->Child(0)->NodeName(), "PARAMETERS");
    EXPECT_EQ(root->Child(1)->NodeName(), "Report");
    TPrintConfig back = Loaded(setup, "sales.xml");
    EXPECT_EQ(GetParamValue(back.ParamText, "PrintConfirm"), "1");

    v.ConfirmChecked = false;  // updates the same PARAMETER
    ASSERT_TRUE(WritePrintConfig(setup, "sales.xml", c, v, msg));
    quillmark::classlib::TXmlDocument again(setup);
    // A count of one proves that the second save changed the existing parameter instead of adding
    // another.
    EXPECT_EQ(again.DocumentElement()->FindChild("PARAMETERS")->ChildCount(), 1);
    EXPECT_EQ(GetParamValue(Loaded(setup, "sales.xml").ParamText, "PrintConfirm"), "0");
}

TEST(WritePrintConfig, HiddenConfirmationChangesNeitherFileNorRecord)
{
    const std::string dir = ScratchDir("pc-hidden");
    const std::string setup = WriteSetup(dir, "<PrinterSet/>");
    TPrintConfig c = DialogRecord();
    // Set beforehand so that a save with the confirmation hidden can be seen to leave it
    // untouched. The empty dialog values passed below have ConfirmVisible off.
    c.ParamText = "PrintConfirm=1";
    std::string msg;
    ASSERT_TRUE(WritePrintConfig(setup, "sales.xml", c, {}, msg));
    EXPECT_EQ(c.ParamText, "PrintConfirm=1");
    EXPECT_EQ(ReadFile(setup).find("PARAMETERS"), std::string::npos);
}

TEST(WritePrintConfig, RoundTripsThroughTheReader)
{
    const std::string dir = ScratchDir("pc-roundtrip");
    const std::string setup = WriteSetup(dir, "<PrinterSet/>");
    // Values that expose a lossy number format: 1e-5 would vanish with few fixed decimals, and
    // 123.456789012345 needs fifteen significant digits. The negated value goes into the other
    // offset, so both signs are covered.
    const double offsets[] = {0, 2.5, -3, 0.1, 1e-5, 123.456789012345, -0.0001};
    for (double y : offsets) {
        TPrintConfig c = DialogRecord();
        c.OffSetY = y;
        c.OffSetX = -y;
        // Quotes and angle brackets must be escaped, and the Chinese text must survive the file's
        // encoding.
        c.DriverName = "财务 \"打印机\" / <1>";
        std::string msg;
        // Each pass saves over the entry of the pass before, so updating is exercised as well as
        // creating.
        ASSERT_TRUE(WritePrintConfig(setup, "sales.xml", c, SortBy("Name", "0"), msg));
        TPrintConfig back = Loaded(setup, "sales.xml");
        EXPECT_DOUBLE_EQ(back.OffSetY, y);
        EXPECT_DOUBLE_EQ(back.OffSetX, -y);
        EXPECT_EQ(back.DriverName, c.DriverName);
        EXPECT_EQ(back.Orient, 1);
        EXPECT_EQ(back.Scale, 90);
        ASSERT_EQ(back.SortFields.size(), 1u);
        EXPECT_EQ(back.SortFields[0].Order, "0");
    }
}

TEST(WritePrintConfig, ExistingEntryIsUpdatedInPlaceAndTheRestStays)
{
    const std::string dir = ScratchDir("pc-update");
    // Arranged so that rebuilding would show: a foreign element comes first, Extra stands before
    // Name, the Printer children are in an unusual order, and a second entry has the same name.
    const std::string xml = "<PrinterSet><Other>keep me</Other>"
                            "<Report><Extra>x</Extra><Name>sales.xml</Name><Printer><Orient>0</Orient>"
                            "<SortFields>0Old</SortFields><Paper>Letter</Paper></Printer></Report>"
                            "<Report><Name>sales.xml</Name><Printer><Paper>second</Paper></Printer></Report>"
                            "</PrinterSet>";
    const std::string setup = WriteSetup(dir, xml);
    TPrintConfig c = DialogRecord();
    c.StorePosition = false;
    TSetupDialogValues v;
    // KeepSort protects the record's own list. Without it the empty list from the dialog would
    // take its place.
    v.KeepSort = true;
    c.SortFields = {TSort{"Keep", "1"}};
    std::string msg;
    ASSERT_TRUE(WritePrintConfig(setup, "sales.xml", c, v, msg));
    EXPECT_EQ(c.SortFields.size(), 1u);
    EXPECT_EQ(c.SortFields[0].Field, "Keep");
    quillmark::classlib::TXmlDocument doc(setup);
    auto *root = doc.DocumentElement();
    ASSERT_EQ(root->ChildCount(), 3);
    EXPECT_EQ(root->Child(0)->Text(), "keep me");
    auto *printer = root->Child(1)->FindChild("Printer");
    EXPECT_EQ(root->Child(1)->Child(0)->NodeName(), "Extra");
    EXPECT_EQ(printer->Child(0)->NodeName(), "Orient");  // kept its place
    EXPECT_EQ(printer->FindChild("Orient")->Text(), "0");  // not written without StorePosition
    EXPECT_EQ(printer->FindChild("Paper")->Text(), "A4");
    // KeepSort does not cover the file: the element receives the dialog's SortText, which is empty
    // here, so "0Old" is gone.
    EXPECT_EQ(printer->FindChild("SortFields")->Text(), "");
    // With StorePosition off, missing offset elements are not created either.
    EXPECT_EQ(printer->FindChild("OffSetY"), nullptr);
    // Only the first entry with a matching name is updated, the same one the reader would pick.
    EXPECT_EQ(root->Child(2)->FindChild("Printer")->FindChild("Paper")->Text(), "second");
}

TEST(WritePrintConfig, KeyDifferingInCaseAppendsANewEntry)
{
    const std::string dir = ScratchDir("pc-case");
    // The writer compares names as exactly as the reader does. "Sales.xml" is therefore another
    // report: it stays, and the new entry is added after it.
    const std::string setup = WriteSetup(dir, Printer("<Paper>Letter</Paper>", "Sales.xml"));
    TPrintConfig c = DialogRecord();
    std::string msg;
    ASSERT_TRUE(WritePrintConfig(setup, "/x/sales.xml", c, {}, msg));
    quillmark::classlib::TXmlDocument doc(setup);
    ASSERT_EQ(doc.DocumentElement()->ChildCount(), 2);
    EXPECT_EQ(doc.DocumentElement()->Child(1)->FindChild("Name")->Text(), "sales.xml");
}

TEST(WritePrintConfig, EntryWithoutPrinterGetsOne)
{
    const std::string dir = ScratchDir("pc-noprinter");
    // The entry is found by its Name, so the missing Printer element must be added to it. The
    // reader then finds the saved values there.
    const std::string setup = WriteSetup(dir, "<PrinterSet><Report><Name>sales.xml</Name></Report></PrinterSet>");
    TPrintConfig c = DialogRecord();
    std::string msg;
    ASSERT_TRUE(WritePrintConfig(setup, "sales.xml", c, {}, msg));
    EXPECT_EQ(Loaded(setup, "sales.xml").Paper, "A4");
}

TEST(WritePrintConfig, ReadOnlyFileIsSaved)
{
    const std::string dir = ScratchDir("pc-readonly");
    const std::string setup = WriteSetup(dir, "<PrinterSet/>");
    // Removes write permission for everybody. The save must succeed all the same, and the file
    // ends up writable for its owner.
    chmod(setup.c_str(), 0444);
    TPrintConfig c = DialogRecord();
    std::string msg;
    ASSERT_TRUE(WritePrintConfig(setup, "sales.xml", c, {}, msg));
    EXPECT_EQ(Loaded(setup, "sales.xml").Paper, "A4");
    struct stat st {};
    ASSERT_EQ(stat(setup.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
}

// The starting situation of a save that must fail, with the message it has to give. The name also
// goes into the scratch folder, which keeps the cases apart.
struct SaveFailure {
    const char *name;
    const char *content;   // nullptr: no file
    const char *subPath;   // where the settings file is, below the scratch folder
    const char *msg;
};

class WritePrintConfigFails : public ::testing::TestWithParam<SaveFailure> {};

TEST_P(WritePrintConfigFails, WithTheMessageAndLeavesTheFile)
{
    const SaveFailure &f = GetParam();
    const std::string dir = ScratchDir(std::string("pc-fail-") + f.name);
    // An ordinary file standing where the "dirunderfile" case needs a folder, so creating the
    // directory has to fail.
    WriteFile(dir + "/plain-file", "x");
    const std::string setup = dir + f.subPath;
    if (f.content)
        WriteFile(setup, f.content);
    TPrintConfig c = DialogRecord();
    // The dialog values offer one sort field, but a failed save must not carry it into the record,
    // whose list is still empty.
    const auto before = c.SortFields;
    std::string msg = "before";
    EXPECT_FALSE(WritePrintConfig(setup, "sales.xml", c, SortBy("Amount", "0"), msg));
    EXPECT_EQ(msg, f.msg);
    EXPECT_EQ(c.SortFields.size(), before.size());
    // A failed save neither changes an existing file nor leaves a new one behind.
    if (f.content)
        EXPECT_EQ(ReadFile(setup), f.content);
    else
        EXPECT_FALSE(std::filesystem::exists(setup));
}

// The folder is created before the file is looked for, so "missingdir" reports the missing file
// and only "dirunderfile" reports the directory. The writer is stricter than the reader: a root
// other than PrinterSet is an error here, while loading accepts any root.
INSTANTIATE_TEST_SUITE_P(Cases, WritePrintConfigFails, ::testing::Values(
    SaveFailure{"missing", nullptr, "/setup.xml", "打印配置文件不存在！"},
    SaveFailure{"missingdir", nullptr, "/new/sub/setup.xml", "打印配置文件不存在！"},
    SaveFailure{"dirunderfile", nullptr, "/plain-file/sub/setup.xml", "保存打印机配置时创建文件目录失败！"},
    SaveFailure{"broken", "<PrinterSet><Report>", "/setup.xml", "打印机配置文件错误！"},
    SaveFailure{"empty", "", "/setup.xml", "打印机配置文件错误！"},
    SaveFailure{"otherroot", "<Settings/>", "/setup.xml", "打印机配置文件错误！"}));

TEST(WritePrintConfig, MissingDirectoryIsCreatedButNoFile)
{
    const std::string dir = ScratchDir("pc-mkdir");
    TPrintConfig c = DialogRecord();
    std::string msg;
    // The call fails because there is no settings file, but by then the missing folders have been
    // made and they remain.
    EXPECT_FALSE(WritePrintConfig(dir + "/a/b/setup.xml", "sales.xml", c, {}, msg));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/a/b"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/a/b/setup.xml"));
}

TEST(WritePrintConfig, NothingToSaveOrNoPath)
{
    TPrintConfig c = DialogRecord();
    std::string msg = "keep";
    // Without a report name there is nothing to save, which counts as success even though the path
    // leads nowhere. An empty path is an error only once there is a report to save.
    EXPECT_TRUE(WritePrintConfig("/nonexistent/setup.xml", "", c, {}, msg));
    EXPECT_EQ(msg, "keep");
    EXPECT_FALSE(WritePrintConfig("", "sales.xml", c, {}, msg));
    EXPECT_EQ(msg, "打印机配置文件路径为空！");
}

TEST(SetConfigParameter, InsertsAndUpdates)
{
    quillmark::classlib::TXmlDocument doc;
    // The first NAME has blanks around it, the second parameter has no VALUE, and an empty second
    // list follows, so each way of finding or completing a parameter is covered.
    doc.LoadFromXml("<PrinterSet><PARAMETERS><PARAMETER><NAME> A </NAME><VALUE>1</VALUE></PARAMETER>"
                    "<PARAMETER><NAME>B</NAME></PARAMETER></PARAMETERS><PARAMETERS/></PrinterSet>");
    auto *root = doc.DocumentElement();
    // The stored name is trimmed before the comparison, so " A " is updated and not added again.
    EXPECT_TRUE(SetConfigParameter(root, "A", "2"));
    EXPECT_TRUE(SetConfigParameter(root, "B", "3"));   // gets its VALUE
    EXPECT_TRUE(SetConfigParameter(root, "a", "4"));   // names compare exactly
    auto *list = root->FindChild("PARAMETERS");
    // Two parameters were there and only "a" was new, which makes three. It goes into the first
    // list, and the second one stays empty.
    ASSERT_EQ(list->ChildCount(), 3);
    EXPECT_EQ(list->Child(0)->FindChild("VALUE")->Text(), "2");
    EXPECT_EQ(list->Child(1)->FindChild("VALUE")->Text(), "3");
    EXPECT_EQ(list->Child(2)->FindChild("NAME")->Text(), "a");
    EXPECT_EQ(root->Child(1)->ChildCount(), 0);

    quillmark::classlib::TXmlDocument empty;
    empty.LoadFromXml("<PrinterSet/>");
    // With no PARAMETERS block present, the whole chain down to VALUE is created.
    EXPECT_TRUE(SetConfigParameter(empty.DocumentElement(), "PrintConfirm", "1"));
    EXPECT_EQ(empty.DocumentElement()->FindChild("PARAMETERS")->FindChild("PARAMETER")->FindChild("VALUE")->Text(), "1");
    // A missing root is reported as false and not dereferenced.
    EXPECT_FALSE(SetConfigParameter(nullptr, "A", "1"));
}

TEST(WritePrintConfig, ValueXmlCannotHoldLeavesThatElementOnly)
{
    const std::string dir = ScratchDir("pc-badvalue");
    const std::string setup = WriteSetup(dir, Printer("<DriverName>old</DriverName><Paper>Letter</Paper>"));
    TPrintConfig c = DialogRecord();
    // XML 1.0 does not allow the control character 0x01, not even escaped, so this name cannot be
    // written.
    c.DriverName = std::string("bad\x01name");
    std::string msg = "keep";
    ASSERT_TRUE(WritePrintConfig(setup, "sales.xml", c, {}, msg));
    EXPECT_EQ(msg, "keep");
    TPrintConfig back = Loaded(setup, "sales.xml");
    // The element keeps its earlier text while the others take the new values, and the save still
    // counts as successful.
    EXPECT_EQ(back.DriverName, "old");
    EXPECT_EQ(back.Paper, "A4");
    EXPECT_EQ(back.Scale, 90);
}
