// Input a user can make that once hung, misled or cost without bound, without a print server:
// special files for the configuration exports, the print-settings loader with its .ini, the
// template and picture loaders; nodes between the columns that are no columns; very many
// columns and titles GBK cannot hold; and configuration names as long as the file system allows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QBuffer>
#include <QImage>

#include <filesystem>
#include <memory>

#include "../classlib/SpecialFiles.h"
#include "TestEnv.h"
#include "classlib/FileUtils.h"
#include "classlib/Gbk.h"
#include "classlib/Strings.h"
#include "fixtures/list/ListFixture.h"
#include "output/RvFormSetup.h"
#include "pack/RaveErrors.h"
#include "pack/RaveShapes.h"
#include "pack/RaveTemplate.h"
#include "quillmark/Quillmark.h"
#include "report_service/ReportSafeCall.h"

using namespace quillmark;
using classlib::TStringList;
using classlib::TStrings;
using quillmark::test::HangGuard;
using quillmark::test::MakeSpecialFiles;
using quillmark::test::ReadFile;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// The first message is for something that exists but cannot be read as a configuration, the second
// for a path where there is no file, which includes a directory.
const char *const FormatMessage = "指定的配置文件格式不对！";
const char *const MissingMessage = "配置文件不存在！";

// Relies on MakeSpecialFiles putting the FIFO first in its result. The guard needs that path
// because a FIFO is what an open can block on.
std::vector<std::string> Fifos(const std::vector<test::SpecialFile> &files)
{
    return {files[0].path};
}

// What each column export says about one configuration file.
struct ExportMessages {
    // Each export writes to a string of its own, so a message left by one call cannot pass for the
    // message of the next.
    std::string get, set, title, index, check;
    bool probe;
    std::string probeMsg;
};

// Calls six exports on the same file with small arguments of the right form, so that the refusal
// comes from the file. The lists start as null and are deleted here, which does nothing if the
// export left them null.
ExportMessages RunExports(const std::string &file)
{
    ExportMessages m;
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    EXPECT_FALSE(report::GetConfigFieldList(file, list, map, m.get));
    delete list;
    delete map;
    EXPECT_FALSE(report::SetConfigFieldList(file, "1", m.set));
    TStringList titles{"a=b"};
    EXPECT_FALSE(report::SetConfigFieldTitle(file, &titles, m.title));
    TStringList indexes{"1=b"};
    EXPECT_FALSE(report::SetConfigIndexTitle(file, &indexes, m.index));
    EXPECT_FALSE(report::CheckConfigDataField(file, m.check));
    // The result is stored and not checked here, because false is also an ordinary answer of this
    // export; the caller judges it together with the message.
    m.probe = report::IsPositionConfig(file, m.probeMsg);
    return m;
}

} // namespace

// ---- Special files ---------------------------------------------------------------------------

TEST(HostileInput, ColumnExportsTreatSpecialFilesAsUnreadable)
{
    const std::string dir = ScratchDir("hostile_exports");
    // One byte above the limit puts the regular file among them just past the largest size that is
    // read.
    const auto special = MakeSpecialFiles(dir, classlib::MaxConfigFileSize + 1);
    // Must exist before the first export runs: opening a FIFO for reading waits until somebody
    // opens it for writing. Fired is asked at the end, when all calls have returned.
    HangGuard guard(Fifos(special));
    for (const auto &s : special) {
        SCOPED_TRACE(s.kind);
        const ExportMessages m = RunExports(s.path);
        // A directory is no file at all; the others are files that cannot be read.
        const std::string want = s.kind == std::string("directory") ? MissingMessage : FormatMessage;
        EXPECT_EQ(m.get, want);
        EXPECT_EQ(m.set, want);
        EXPECT_EQ(m.title, want);
        EXPECT_EQ(m.index, want);
        EXPECT_EQ(m.check, want);
        EXPECT_FALSE(m.probe);
        EXPECT_EQ(m.probeMsg, want);
    }
    EXPECT_FALSE(guard.Fired()) << "an export blocked on the FIFO";
    // Nothing was written into the special files.
    EXPECT_EQ(fs::file_size(special[3].path), classlib::MaxConfigFileSize + 1);
    // A save that renames a new file over the path would have left a regular file here.
    EXPECT_TRUE(fs::is_fifo(special[0].path));
}

// The loader returns true and a valid configuration even when it can read nothing, so the checks
// have to look at the values: no driver, scale 100 and no parameters.
TEST(HostileInput, PrintSettingsAndTheirIniThatAreSpecialFilesGiveTheDefaults)
{
    const std::string dir = ScratchDir("hostile_settings");
    const auto special = MakeSpecialFiles(dir, classlib::MaxSetupFileSize + 1);
    const std::string iniDir = dir + "/ini";
    fs::create_directory(iniDir);
    // The .ini set gets a directory of its own, because the second loop writes a settings file
    // beside each of its members.
    const auto specialIni = MakeSpecialFiles(iniDir, classlib::MaxIniFileSize + 1, ".ini");
    HangGuard guard({special[0].path, specialIni[0].path});

    // The Name matches the file name of the report path passed to the loader. Driver and scale
    // differ from the defaults, so a pass shows that they were read from this entry.
    const std::string settings =
        "<PrinterSet><PARAMETERS><PARAMETER><NAME>p</NAME><VALUE>1</VALUE></PARAMETER></PARAMETERS>"
        "<Report><Name>report.xml</Name><Printer><DriverName>Office</DriverName>"
        "<Scale>50</Scale><ScaleType>1</ScaleType></Printer></Report></PrinterSet>";
    for (const auto &s : special) {
        SCOPED_TRACE(s.kind);
        output::TPrintConfig config;
        EXPECT_TRUE(output::LoadPrintConfig(s.path, dir + "/report.xml", config));
        EXPECT_TRUE(config.Valid);
        EXPECT_EQ(config.DriverName, "");
        EXPECT_EQ(config.Scale, 100);
        EXPECT_EQ(config.ParamText, "");
    }
    // A readable settings file beside an .ini that is a special file: the file's settings,
    // the switch off.
    for (const auto &s : specialIni) {
        // The changed name would lie in /dev, outside the scratch directory.
        if (s.path == "/dev/null")
            continue;   // it has no sibling settings file
        SCOPED_TRACE(s.kind);
        // The loader looks for the .ini under the settings file's name with the other extension,
        // so the test goes the opposite way, from the special .ini to the .xml that belongs to it.
        const std::string setup = classlib::ChangeFileExt(s.path, ".xml");
        WriteFile(setup, settings);
        output::TPrintConfig config;
        EXPECT_TRUE(output::LoadPrintConfig(setup, dir + "/report.xml", config));
        EXPECT_EQ(config.DriverName, "Office");
        EXPECT_EQ(config.Scale, 50);
        EXPECT_EQ(config.ParamText, "p=1");
    }
    // The same with a real .ini switches it on.
    WriteFile(iniDir + "/real.xml", settings);
    // This is the control for the loop above: without it, the loop would also pass if the loader
    // never opened an .ini. The switch is appended to the file's own parameter after a semicolon,
    // under a different name than in the .ini.
    WriteFile(iniDir + "/real.ini", "[SysConfig]\nPrintConfirmVisible=1\n");
    output::TPrintConfig config;
    EXPECT_TRUE(output::LoadPrintConfig(iniDir + "/real.xml", dir + "/report.xml", config));
    EXPECT_EQ(config.ParamText, "p=1;chkYlqxqrVisible=1");
    EXPECT_FALSE(guard.Fired()) << "the settings loader blocked on a FIFO";
}

// Unlike the settings loader, these two raise. An image that failed to load must also stay empty,
// not half filled.
TEST(HostileInput, TemplateAndPictureLoadersRefuseSpecialFiles)
{
    const std::string dir = ScratchDir("hostile_loaders");
    const auto templates = MakeSpecialFiles(dir, classlib::MaxTemplateFileSize + 1, ".qrt");
    const auto pictures = MakeSpecialFiles(dir, classlib::MaxPictureFileSize + 1, ".png");
    HangGuard guard({templates[0].path, pictures[0].path});
    for (const auto &s : templates) {
        pack::TRaveProjectManager manager;
        EXPECT_THROW(pack::LoadTemplateFile(s.path, manager), pack::ERaveTemplateError) << s.kind;
    }
    for (const auto &s : pictures) {
        pack::TRaveImage image;
        EXPECT_THROW(image.LoadFromFile(s.path), pack::ERaveImageError) << s.kind;
        EXPECT_TRUE(image.Empty()) << s.kind;
    }
    EXPECT_FALSE(guard.Fired()) << "a loader blocked on a FIFO";

    // Real files still load, a picture also under a name whose extension is not its format.
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    // The same PNG bytes go under three names, so the format must be found from the content. PNG
    // is lossless, which is why the pixel can be compared with exact red.
    for (const char *name : {"/red.png", "/red.jpg", "/red"}) {
        WriteFile(dir + name, png.toStdString());
        pack::TRaveImage image;
        image.LoadFromFile(dir + name);
        EXPECT_EQ(image.PixelWidth(), 3) << name;
        EXPECT_EQ(image.Image().pixelColor(1, 1), QColor(Qt::red)) << name;
    }
    pack::TRaveProjectManager manager;
    manager.NewReport()->SetName("Only");
    pack::SaveTemplateFile(dir + "/real.qrt", manager);
    // A second manager is used, so the report that is found can only have come from the file.
    pack::TRaveProjectManager loaded;
    pack::LoadTemplateFile(dir + "/real.qrt", loaded);
    EXPECT_NE(loaded.FindReport("Only", false), nullptr);
}

// ---- Nodes that are no columns ---------------------------------------------------------------

namespace {

// Eight columns behind a DOCTYPE that names a DTD which is never loaded: the undefined entity
// in a title leaves an entity reference among the band's children, beside a comment, a
// processing instruction and stray text.
std::string EntityConfig()
{
    // The entity stands in the third title and the other nodes follow the fifth column. Code that
    // counted nodes instead of elements would therefore give the later columns wrong numbers,
    // which the tests on columns 7 and 8 would show.
    std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                      "<!DOCTYPE Report SYSTEM \"report.dtd\">\n"
                      "<Report Type=\"RvCustom\" Title=\"八列\">\n  <Band Type=\"DataView\" Height=\"6\">\n";
    for (int i = 1; i <= 8; ++i) {
        xml += "    <DataField Field=\"F" + std::to_string(i) + "\" Title=\"" +
               (i == 3 ? std::string("列&undefined;三") : "C" + std::to_string(i)) +
               "\" Visible=\"1\" Length=\"15\" Type=\"RvString\"/>\n";
        if (i == 5)
            xml += "    <!-- note --> stray <?pi here?>\n";
    }
    return xml + "  </Band>\n</Report>\n";
}

} // namespace

// Reads the lists, changes flags and a title through the setters, then reads again. The steps
// build on each other, since each successful setter saves the file that the next call opens.
TEST(HostileInput, OnlyElementsAreColumnsForTheExports)
{
    const std::string dir = ScratchDir("hostile_entity");
    const std::string config = dir + "/report.xml";
    WriteFile(config, EntityConfig());
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    std::string msg;
    ASSERT_TRUE(report::GetConfigFieldList(config, list, map, msg)) << msg;
    // With null pointers the export creates the lists and the caller owns them. The later call
    // gets the same pointers and refills the lists, so the count is 8 again and not 16.
    std::unique_ptr<TStrings> ownList(list), ownMap(map);
    ASSERT_EQ(list->Count(), 8);
    ASSERT_EQ(map->Count(), 8);
    // The undefined entity reads as empty text.
    EXPECT_EQ(list->Strings(2), "1列三");
    // A list entry is the visible flag followed by the title, so column 3 reads as 1 and 列三. The
    // map holds the title alone under the field name.
    EXPECT_EQ(map->Values("F3"), "列三");
    EXPECT_EQ(list->Strings(7), "1C8");

    // Nine flags for eight columns are refused, because the string must have exactly one flag per
    // column.
    EXPECT_FALSE(report::SetConfigFieldList(config, "111111111", msg));
    EXPECT_EQ(msg, "配置文件中报表的字段数目与更新状态列表不一致！");
    ASSERT_TRUE(report::SetConfigFieldList(config, "10101010", msg)) << msg;
    // Positions count from 1, so 8 is the last column and 9 is refused. With the flags 10101010
    // column 7 stays on and column 8 goes off, which gives 1C7 and 0末列 below.
    TStringList index{"8=末列"};
    ASSERT_TRUE(report::SetConfigIndexTitle(config, &index, msg)) << msg;
    TStringList beyond{"9=x"};
    EXPECT_FALSE(report::SetConfigIndexTitle(config, &beyond, msg));
    ASSERT_TRUE(report::GetConfigFieldList(config, list, map, msg)) << msg;
    ASSERT_EQ(list->Count(), 8);
    EXPECT_EQ(list->Strings(6), "1C7");
    EXPECT_EQ(list->Strings(7), "0末列");
    EXPECT_TRUE(report::CheckConfigDataField(config, msg));
    // The file keeps its DOCTYPE, comment and reference.
    const std::string saved = ReadFile(config);
    // A save must write back the nodes that are no columns too; the reference stays a reference
    // and is not replaced by the empty text it reads as.
    EXPECT_NE(saved.find("<!DOCTYPE Report SYSTEM \"report.dtd\">"), std::string::npos);
    EXPECT_NE(saved.find("&undefined;"), std::string::npos);
    EXPECT_NE(saved.find("<!-- note -->"), std::string::npos);
}

namespace {

// Every band of a list report, with `noise` between and inside the children of each.
std::string NoisyListConfig(const std::string &noise)
{
    // Each @ marks a place where the noise goes, so one text yields all variants and their
    // elements are the same. The configuration itself must therefore never use that character.
    std::string xml =
        "<Report Type=\"RvCustom\" Title=\"T\">@"
        "<Band Type=\"Header\">@<Row Height=\"10\">@<a Type=\"RvText\">头</a>@<b Type=\"RvParam\">Param.X</b>@</Row>@"
        "<RowTable Height=\"20\">@<r Height=\"10\">@<c Type=\"RvText\" LengthBase=\"40%\">左</c>@"
        "<c Type=\"RvLines\" LengthBase=\"60%\">@<l Type=\"RvText\" Height=\"5\">一</l>@<l Type=\"RvText\" Height=\"5\">二</l>@</c>@"
        "</r>@<r Height=\"10\">@<c Type=\"RvText\" LengthBase=\"100%\">全</c>@</r>@</RowTable>@</Band>@"
        "<Band Type=\"DataTitle\">@<Row Type=\"RvTitleText\" Height=\"8\">@<t Type=\"RvText\" LengthBase=\"100%\">标题</t>@</Row>@"
        "<Row Type=\"RvTitleParent\" Height=\"8\">@<TitleFiled BeginIndex=\"2\" Count=\"2\" Type=\"RvText\">组</TitleFiled>@</Row>@"
        "<Row Type=\"RvTitleDetail\" Height=\"10\"/>@<Row Type=\"RvTitleIndex\" Height=\"6\"/>@</Band>@"
        "<Band Type=\"DataView\" Height=\"7\">@"
        "<DataField Field=\"A\" Title=\"甲\" Visible=\"1\" Length=\"20\" Type=\"RvString\"/>@"
        "<DataField Field=\"B\" Title=\"乙\" Visible=\"0\" Length=\"20\" Type=\"RvString\"/>@"
        "<Other Visible=\"1\" Length=\"30\"/>@"
        "<DataField Field=\"C\" Title=\"丙\" Visible=\"1\" Length=\"25\" Type=\"RvFloat\" Format=\"0.00\"/>@"
        "<DataField Field=\"D\" Title=\"丁\" Visible=\"1\" Length=\"30\" Type=\"RvInt\" IsMemo=\"1\"/>@"
        "</Band>@"
        "<Band Type=\"Total\">@<Caption Type=\"RvText\" BeginIndex=\"1\" Count=\"2\">合计</Caption>@"
        "<Sum Type=\"RvTotal\" BeginIndex=\"4\"/>@<Sum Type=\"RvTotal\" BeginIndex=\"5\"/>@</Band>@"
        "<Band Type=\"Footer\" Lx=\"1\">@<Row Height=\"5\">@<a Type=\"RvText\">脚</a>@</Row>@</Band>@"
        "</Report>";
    // Goes through the text once, so noise is not searched for the mark again. Working by bytes is
    // right here because in UTF-8 the byte of @ never occurs inside a Chinese character.
    std::string out;
    for (char c : xml) {
        if (c == '@')
            out += noise;
        else
            out += c;
    }
    return out;
}

// The built project as the template saver writes it: every component with its properties.
std::string BuiltList(const std::string &prolog, const std::string &noise, std::string &msg)
{
    test::list::ListBuild b;
    // The prolog stands between the XML declaration and the root element, the place where a
    // DOCTYPE is allowed.
    b.Load("<?xml version=\"1.0\" encoding=\"GBK\"?>\n" + prolog + NoisyListConfig(noise));
    // The count is the same in every run, so two results can differ only through the prolog and
    // the noise.
    b.Report->DataCount = 3;
    // The failure is returned as text with a fixed start. Callers must test for it, or two builds
    // that fail alike would compare as equal.
    if (!b.Report->BuildCustomReport(b.Root(), msg))
        return "failed: " + msg;
    std::string widths;
    for (double w : b.Report->ColWidths)
        widths += std::to_string(w) + " ";
    // The counts come first, so that the caller can check them as a prefix. The widths are added
    // because the comparison is meant to cover the column arithmetic as well as the saved
    // components.
    return "fields " + std::to_string(b.Report->FieldCount) + " columns " +
           std::to_string(b.Report->ColumnCount) + " widths " + widths + "\n" +
           pack::SaveTemplateText(b.Report->Project->ProjectManager());
}

// Does for the account report what BuiltList does for the list report, with noise around the band
// and around each column. An element that is not named DataField is among the columns here too.
std::string BuiltAccount(const std::string &prolog, const std::string &noise, std::string &msg)
{
    test::list::ListBuild b;
    b.Load("<?xml version=\"1.0\" encoding=\"GBK\"?>\n" + prolog +
           "<Report Type=\"RvAccount\" Title=\"T\">" + noise + "<Band Type=\"DataView\" Height=\"7\">" +
           noise + "<DataField Field=\"A\" Title=\"甲\" Visible=\"1\" Length=\"40\"/>" + noise +
           "<Other Visible=\"1\" Length=\"30\"/>" + noise +
           "<DataField Field=\"B\" Title=\"乙\" Visible=\"1\" Length=\"50\"/>" + noise +
           "</Band>" + noise + "</Report>");
    if (!b.Report->BuildAccountReport(b.Root(), msg))
        return "failed: " + msg;
    std::string widths;
    for (double w : b.Report->ColWidths)
        widths += std::to_string(w) + " ";
    return "widths " + widths + "\n" + pack::SaveTemplateText(b.Report->Project->ProjectManager());
}

} // namespace

TEST(HostileInput, NodesThatAreNoElementsChangeNoBuiltLayout)
{
    // An undefined entity is an error in a document without a DTD. With an external DTD that is
    // named but not read, the parser may keep it as a reference, so those cases need this prolog.
    const std::string dtd = "<!DOCTYPE Report SYSTEM \"report.dtd\">\n";
    struct Case { const char *what; std::string prolog, noise; };
    const Case cases[] = {
        {"comment", "", "<!-- c -->"},
        {"processing instruction", "", "<?pi x?>"},
        {"text", "", "stray"},
        {"CDATA", "", "<![CDATA[raw]]>"},
        {"undefined entity", dtd, "&undefined;"},
        {"all of them", dtd, "<!-- c -->&undefined; stray<?pi x?>"},
    };
    std::string msg;
    // The reference uses line breaks and blanks, the noise of any indented file. Every other kind
    // of noise must give exactly this text.
    const std::string list = BuiltList("", "\n  ", msg);
    ASSERT_EQ(list.rfind("failed", 0), std::string::npos) << msg;
    // The five fields are the five element children of the data band, the one named Other
    // included. Fixing the numbers keeps the comparison from passing on a layout that is wrong in
    // the same way everywhere.
    ASSERT_EQ(list.rfind("fields 5 columns 3 ", 0), 0u) << list.substr(0, 80);
    const std::string account = BuiltAccount("", "\n  ", msg);
    ASSERT_EQ(account.rfind("failed", 0), std::string::npos) << msg;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BuiltList(c.prolog, c.noise, msg), list);
        EXPECT_EQ(BuiltAccount(c.prolog, c.noise, msg), account);
    }
}

// ---- Costs -----------------------------------------------------------------------------------

TEST(HostileInput, FiftyThousandColumnsAreListedAndSwitched)
{
    // A return to a search per column makes this test take minutes.
    const int n = 50000;
    std::string xml = "<Report Type=\"RvCustom\">\n<Band Type=\"DataView\">\n";
    for (int i = 0; i < n; ++i) {
        // Every tenth field name repeats the one before in another letter case (the later
        // title wins), every hundredth with an empty title (the pair goes away).
        const std::string field = i % 10 == 9 ? "f" + std::to_string(i - 1) : "F" + std::to_string(i);
        // Column 9 is f8 with title T9 and so replaces the title of F8. Column 99 is f98 with an
        // empty title and so removes F98.
        const std::string title = i % 100 == 99 ? "" : "T" + std::to_string(i);
        xml += "<DataField Field=\"" + field + "\" Title=\"" + title + "\" Visible=\"" +
               (i % 2 ? "0" : "1") + "\"/>\n";
    }
    xml += "</Band>\n</Report>\n";
    const std::string config = ScratchDir("hostile_columns") + "/many.xml";
    WriteFile(config, xml);

    TStringList list, map;
    // The pointers lead to lists on the stack. The export fills a list it is given, so nothing has
    // to be deleted here.
    TStrings *listPtr = &list;
    TStrings *mapPtr = &map;
    std::string msg;
    ASSERT_TRUE(report::GetConfigFieldList(config, listPtr, mapPtr, msg)) << msg;
    ASSERT_EQ(list.Count(), n);
    EXPECT_EQ(list.Strings(0), "1T0");
    // The list keeps one entry per column, repeats included. Column 49997 is odd and therefore
    // off, and the last column has an empty title, which leaves just its flag.
    EXPECT_EQ(list.Strings(n - 3), "0T49997");
    EXPECT_EQ(list.Strings(n - 1), "0");
    // The same lists as the setter called per column gives.
    TStringList slow;
    // The setter searches the list on each call, so just the first 2000 columns are compared. They
    // hold 200 repeated names, 20 of them with an empty title, and leave 1780 pairs.
    for (int i = 0; i < 2000; ++i) {
        const std::string field = i % 10 == 9 ? "f" + std::to_string(i - 1) : "F" + std::to_string(i);
        slow.SetValues(field, i % 100 == 99 ? "" : "T" + std::to_string(i));
    }
    for (int i = 0; i < slow.Count(); ++i)
        ASSERT_EQ(map.Strings(i), slow.Strings(i)) << i;
    EXPECT_EQ(map.Values("F8"), "T9");     // the later column's title, under its spelling
    // The pair keeps the position of the first column with that name but takes the spelling of the
    // later one. Looking up F8 still finds it, because names are compared without letter case.
    EXPECT_EQ(map.Strings(8), "f8=T9");
    EXPECT_EQ(map.Values("F98"), "");      // removed by the empty title of column 100
    // The 5000 repeated names add no pair, and 500 of them also remove one: 50000 - 5000 - 500 =
    // 44500.
    EXPECT_EQ(map.Count(), n - n / 10 - n / 100);

    ASSERT_TRUE(report::SetConfigFieldList(config, std::string(n, '1'), msg)) << msg;
    ASSERT_TRUE(report::GetConfigFieldList(config, listPtr, mapPtr, msg)) << msg;
    // This column was off before, so the flag shows that the new setting reached the end of the
    // file.
    EXPECT_EQ(list.Strings(n - 3), "1T49997");
}

TEST(HostileInput, ATitleGbkCannotHoldIsListedWithOneReplacementPerCharacter)
{
    // Each character is four bytes in UTF-8, 400000 bytes in all. The result must hold 100000
    // question marks, one per character and not one per byte.
    std::string emoji;
    for (int i = 0; i < 100000; ++i)
        emoji += "\xF0\x9F\x98\x80";
    const std::string config = ScratchDir("hostile_title") + "/emoji.xml";
    // UTF-8 without a declaration.
    WriteFile(config, "<Report Type=\"RvCustom\"><Band Type=\"DataView\">"
                      "<DataField Field=\"A\" Title=\"" + emoji + "\" Visible=\"1\"/>"
                      "<DataField Field=\"B\" Title=\"\xE6\x8A\xA5" + emoji + "\xE6\x8A\xA5\" Visible=\"0\"/>"
                      "</Band></Report>");
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    std::string msg;
    ASSERT_TRUE(report::GetConfigFieldList(config, list, map, msg)) << msg;
    std::unique_ptr<TStrings> ownList(list), ownMap(map);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Strings(0), "1" + std::string(100000, '?'));
    // The characters at both ends exist in GBK and must survive next to the replaced ones, so the
    // title cannot be given up as a whole.
    EXPECT_EQ(list->Strings(1), "0报" + std::string(100000, '?') + "报");
    EXPECT_EQ(map->Values("A"), std::string(100000, '?'));
}

TEST(HostileInput, AConfigurationWithTheLongestNameIsSaved)
{
    const std::string dir = ScratchDir("hostile_long_name");
    // Linux file systems commonly allow 255 bytes for a name. That leaves five, so a save that
    // makes its temporary name by appending more than that to this one would fail.
    const std::string config = dir + "/" + std::string(246, 'c') + ".xml";   // 250 bytes
    WriteFile(config, "<Report Type=\"RvCustom\"><Band Type=\"DataView\">"
                      "<DataField Field=\"A\" Title=\"a\" Visible=\"0\"/></Band></Report>");
    // A mode that a newly created file would not usually get, so that the check at the end shows
    // whether saving carried it over.
    ASSERT_EQ(::chmod(config.c_str(), 0640), 0);
    std::string msg;
    ASSERT_TRUE(report::SetConfigFieldList(config, "1", msg)) << msg;
    TStringList titles{"A=甲"};
    ASSERT_TRUE(report::SetConfigFieldTitle(config, &titles, msg)) << msg;
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    ASSERT_TRUE(report::GetConfigFieldList(config, list, map, msg)) << msg;
    std::unique_ptr<TStrings> ownList(list), ownMap(map);
    EXPECT_EQ(list->Strings(0), "1甲");
    struct stat st {};
    ASSERT_EQ(::stat(config.c_str(), &st), 0);
    // The mask takes off the file type bits that stat returns in the same field.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // One entry in the directory means that neither save left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}
