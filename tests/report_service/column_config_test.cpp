// The column exports and the configuration probes on real files: GBK and UTF-8 configurations,
// every message of the common road, the edge cases of listing, visibility and titles.
#include "quillmark/Quillmark.h"
#include "report_service/ReportSafeCall.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <memory>

#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "classlib/Strings.h"

using namespace quillmark;
using namespace quillmark::report;
using classlib::TStringList;
using classlib::TStrings;
using quillmark::test::ReadFile;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;

namespace {

// Three columns with GBK titles; a GBK-encoded file.
const std::string kThreeColumns =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
    "<Report Type=\"RvCustom\" Title=\"销售明细\">\n"
    "  <Band Type=\"Header\"/>\n"
    "  <Band Type=\"DataView\" Height=\"6\">\n"
    "    <DataField Field=\"Name\" Title=\"名称\" Visible=\"1\" Length=\"30\"/>\n"
    "    <DataField Field=\"Qty\" Title=\"数量\" Visible=\"0\" Length=\"20\"/>\n"
    "    <DataField Field=\"Price\" Title=\"单价\" Visible=\"1\" Length=\"20\"/>\n"
    "  </Band>\n"
    "</Report>\n";

// Returns the full path, so that a test can create a file and hand it to the function under test
// in one step.
std::string Write(const std::string &dir, const std::string &name, const std::string &bytes)
{
    const std::string path = dir + "/" + name;
    WriteFile(path, bytes);
    return path;
}

// Without `bytes` the file holds kThreeColumns, whose visibility states read 1, 0, 1; the tests
// that expect "101" after a refused change rest on that. The file name is fixed, so a test that
// needs two files side by side uses Write with names of its own.
std::string Config(const std::string &dir, const std::string &bytes = kThreeColumns)
{
    return Write(dir, "config.xml", bytes);
}

// Copies the list into a vector so that one EXPECT_EQ compares length, order and text, and a
// mismatch prints both lists in full.
std::vector<std::string> Lines(const TStrings &list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Strings(i));
    return lines;
}

} // namespace

// ---- The common road: one table of files that stop at each step, for every function -------

struct RoadCase {
    // Becomes the test's name suffix and part of its scratch directory. It must therefore be
    // unique in the table and hold only letters, digits and underscores, as GoogleTest demands of
    // parameter names.
    const char *name;
    const char *bytes;      // nullptr: no file at all
    const char *message;    // of the writing and listing functions
    const char *checkMessage; // of CheckConfigDataField
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoadCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const RoadCase &c, std::ostream *os)
{
    *os << c.name;
}


class ColumnRoad : public ::testing::TestWithParam<RoadCase> {};

// Runs the four list and title functions and the check on the same stopped file. The arguments
// passed are all non-empty, so each call gets past its argument check and the message has to come
// from the file.
TEST_P(ColumnRoad, EveryFunctionStopsWithTheStepsMessage)
{
    const RoadCase &c = GetParam();
    const std::string dir = ScratchDir(std::string("column_road_") + c.name);
    const std::string path = dir + "/config.xml";
    // A null pointer leaves the path without a file, while "" creates an empty one. The two stop
    // at different steps: the first at the existence test, the second at the report type.
    if (c.bytes)
        WriteFile(path, c.bytes);
    const std::string before = c.bytes ? ReadFile(path) : std::string();

    std::string msg;
    // Null pointers let the function create the lists itself if it gets that far. The deletes
    // below hold in either case, since deleting a null pointer does nothing.
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    EXPECT_FALSE(GetConfigFieldList(path, list, map, msg));
    EXPECT_EQ(msg, c.message);
    delete list;
    delete map;

    // Cleared before each call, so that a message left by the previous function cannot satisfy the
    // next check.
    msg.clear();
    EXPECT_FALSE(SetConfigFieldList(path, "1", msg));
    EXPECT_EQ(msg, c.message);

    TStringList titles{"Name=x"};
    msg.clear();
    EXPECT_FALSE(SetConfigFieldTitle(path, &titles, msg));
    EXPECT_EQ(msg, c.message);

    // This function takes column numbers as keys where the one above takes field names, hence a
    // second list.
    TStringList indexTitles{"1=x"};
    msg.clear();
    EXPECT_FALSE(SetConfigIndexTitle(path, &indexTitles, msg));
    EXPECT_EQ(msg, c.message);

    msg.clear();
    EXPECT_FALSE(CheckConfigDataField(path, msg));
    EXPECT_EQ(msg, c.checkMessage);

    // One comparison after all the calls is enough: a write by any of them would still show here.
    if (c.bytes) {
        EXPECT_EQ(ReadFile(path), before) << "a failed call leaves the file as it was";
    }
}

// The rows follow the order of the steps: file present, well-formed, right report type, DataView
// band with columns. An empty file counts as loaded and fails only for want of a type. In the last
// row the lower-case "rvcustom" passes the type step, which shows that the type is compared
// without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Steps, ColumnRoad,
    ::testing::Values(
        RoadCase{"missing", nullptr, "配置文件不存在！", "配置文件不存在！"},
        RoadCase{"malformed", "<Report Type=\"RvCustom\"><Band", "指定的配置文件格式不对！",
                 "指定的配置文件格式不对！"},
        RoadCase{"empty", "", "配置文件指定的报表类型不是自定义报表(RvCustom)！",
                 "配置文件指定的报表类型不是自定义报表(RvCustom)或(RvAccount)！"},
        RoadCase{"no_type", "<Report><Band Type=\"DataView\"><DataField/></Band></Report>",
                 "配置文件指定的报表类型不是自定义报表(RvCustom)！",
                 "配置文件指定的报表类型不是自定义报表(RvCustom)或(RvAccount)！"},
        RoadCase{"model", "<Report Type=\"RvModel\"><Band Type=\"DataView\"><DataField/></Band></Report>",
                 "配置文件指定的报表类型不是自定义报表(RvCustom)！",
                 "配置文件指定的报表类型不是自定义报表(RvCustom)或(RvAccount)！"},
        // The type is not trimmed here (the loader would trim it).
        RoadCase{"padded_type", "<Report Type=\" RvCustom\"><Band Type=\"DataView\"><DataField/></Band></Report>",
                 "配置文件指定的报表类型不是自定义报表(RvCustom)！",
                 "配置文件指定的报表类型不是自定义报表(RvCustom)或(RvAccount)！"},
        RoadCase{"no_band", "<Report Type=\"rvcustom\"><Band Type=\"dataview\"/></Report>",
                 "配置文件中不存在自定义字段节点！", "配置文件中不存在自定义字段节点！"}),
    [](const auto &info) { return std::string(info.param.name); });

// A plain TEST beside the parameterized suite of the same name; the table's cases run under the
// prefix "Steps/", so the two do not clash.
TEST(ColumnRoad, ArgumentChecksComeBeforeLoading)
{
    const std::string dir = ScratchDir("column_args");
    // Text that cannot be parsed makes the order visible: if the file were loaded first, the calls
    // below would report the wrong format instead of the empty argument.
    const std::string path = Config(dir, "not xml at all");
    std::string msg;
    EXPECT_FALSE(SetConfigFieldList(path, "", msg));
    EXPECT_EQ(msg, "需要更新的字段状态列表为空！");
    TStringList empty;
    EXPECT_FALSE(SetConfigFieldTitle(path, &empty, msg));
    EXPECT_EQ(msg, "需要更新的字段名称列表为空！");
    // A null list is answered like an empty one, with the same message.
    EXPECT_FALSE(SetConfigIndexTitle(path, nullptr, msg));
    EXPECT_EQ(msg, "需要更新的字段名称列表为空！");
    // Blanks are tested after the argument check: they pass it, then the file is read.
    EXPECT_FALSE(SetConfigFieldList(path, "  ", msg));
    EXPECT_EQ(msg, "指定的配置文件格式不对！");
}

// ---- Listing -------------------------------------------------------------------------------

TEST(GetConfigFieldList, ListsEveryChildAndMapsFieldsToTitles)
{
    const std::string dir = ScratchDir("column_list");
    const std::string path = Config(dir, "<?xml version=\"1.0\" encoding=\"GBK\"?>"
                                         "<R Type=\"RvAccount\"><Band Type=\"DataView\">"
                                         "<DataField Field=\"a\" Title=\"X\" Visible=\"1\"/>"
                                         "<DataField Field=\"b\" Title=\"Y\" Visible=\"0\"/>"
                                         "<DataField Field=\" \" Title=\"blank\" Visible=\"yes\"/>"
                                         "<Other Title=\"乙\"/>"
                                         "<DataField Field=\"a\" Title=\"甲\" Visible=\"1\"/>"
                                         "<DataField Field=\"c\" Visible=\"1\"/>"
                                         "</Band></R>");
    // Both start as null, so the function allocates the lists and the caller has to free them; the
    // unique_ptrs below take them over.
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    // The old text shows that a successful call empties the message.
    std::string msg = "old";
    ASSERT_TRUE(GetConfigFieldList(path, list, map, msg));
    std::unique_ptr<TStrings> ownList(list), ownMap(map);
    EXPECT_EQ(msg, "");
    // Each line is the state digit followed by the title. "yes" and a missing Visible both give 0,
    // the foreign element is listed like a column, and the column without a title leaves a bare
    // "1". The blank field name and the foreign element add no pair to the map.
    EXPECT_EQ(Lines(*list),
              (std::vector<std::string>{"1X", "0Y", "0blank", "0乙", "1甲", "1"}));
    // A later child of the same field overwrites the pair; an empty title leaves none.
    EXPECT_EQ(Lines(*map), (std::vector<std::string>{"a=甲", "b=Y"}));
}

TEST(GetConfigFieldList, ClearsTheHostsListsEvenWhenTheFileIsUnreadable)
{
    const std::string dir = ScratchDir("column_list_clear");
    const std::string path = Config(dir, "<broken");
    // These lists live on the stack and belong to the test, so the function may fill or clear them
    // but must not free or replace them.
    TStringList hostList{"old1", "old2"};
    TStringList hostMap{"k=v"};
    TStrings *list = &hostList;
    TStrings *map = &hostMap;
    std::string msg;
    EXPECT_FALSE(GetConfigFieldList(path, list, map, msg));
    EXPECT_EQ(msg, "指定的配置文件格式不对！");
    EXPECT_EQ(list, &hostList) << "an existing list is reused";
    EXPECT_EQ(map, &hostMap);
    // The old entries are gone although the call failed, so the clearing does not depend on a
    // readable file.
    EXPECT_EQ(hostList.Count(), 0);
    EXPECT_EQ(hostMap.Count(), 0);
}

TEST(GetConfigFieldList, ReadsUtf8FilesAsGbkText)
{
    const std::string dir = ScratchDir("column_list_utf8");
    // The literals here are GBK text, so toUtf8 makes the file's bytes match its declared
    // encoding. The expected values below stay unconverted, because the function hands back GBK
    // whatever the file uses.
    const std::string path = Config(dir, classlib::toUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                          "<R Type=\"RvCustom\"><Band Type=\"DataView\">"
                                                          "<DataField Field=\"金额\" Title=\"金额（元）\" Visible=\"1\"/>"
                                                          "</Band></R>"));
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    std::string msg;
    ASSERT_TRUE(GetConfigFieldList(path, list, map, msg));
    std::unique_ptr<TStrings> ownList(list), ownMap(map);
    EXPECT_EQ(Lines(*list), (std::vector<std::string>{"1金额（元）"}));
    // The field name is converted too, not just the title; otherwise this lookup by a GBK key
    // would find nothing.
    EXPECT_EQ(map->Values("金额"), "金额（元）");
}

// ---- Visibility ----------------------------------------------------------------------------

struct StatesCase {
    // One character for each child of the DataView band, in document order: 1 shows the column, 0
    // hides it.
    const char *states;
    bool ok;
    const char *message;
    const char *visible;   // the three Visible attributes afterwards
};

void PrintTo(const StatesCase &c, std::ostream *os)
{
    *os << c.states;
}


class SetConfigFieldListCase : public ::testing::TestWithParam<StatesCase> {};

// Reads the result back through GetConfigFieldList rather than from the XML, so a case checks what
// a later listing would report.
TEST_P(SetConfigFieldListCase, ChangesVisibilityOnlyWhenTheWholeTextIsValid)
{
    const StatesCase &c = GetParam();
    const std::string dir = ScratchDir("column_states");
    const std::string path = Config(dir);
    const std::string before = ReadFile(path);
    std::string msg = "old";
    EXPECT_EQ(SetConfigFieldList(path, c.states, msg), c.ok);
    EXPECT_EQ(msg, c.message);
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    std::string listMsg;
    ASSERT_TRUE(GetConfigFieldList(path, list, map, listMsg));
    std::unique_ptr<TStrings> ownList(list), ownMap(map);
    std::string visible;
    // The state is the single leading byte of a line, so cutting one byte is right even when a
    // multi-byte title follows.
    for (int i = 0; i < list->Count(); ++i)
        visible += list->Strings(i).substr(0, 1);
    EXPECT_EQ(visible, c.visible);
    // Compares the bytes as well as the states: a refused call must not even save the document
    // again unchanged.
    if (!c.ok) {
        EXPECT_EQ(ReadFile(path), before);
    }
}

// The file has three columns. " 010\t" is five characters long but passes, because the blanks
// around it are trimmed before the count. "1x1" has the right count and fails on its second
// character, and the valid first one is not applied either.
INSTANTIATE_TEST_SUITE_P(
    States, SetConfigFieldListCase,
    ::testing::Values(StatesCase{"101", true, "", "101"},
                      StatesCase{" 010\t", true, "", "010"},
                      StatesCase{"10", false, "配置文件中报表的字段数目与更新状态列表不一致！", "101"},
                      StatesCase{"1x1", false, "更新状态列表存在不合法元素！", "101"},
                      // The count is tested before the characters.
                      StatesCase{"1x", false, "配置文件中报表的字段数目与更新状态列表不一致！", "101"}));

TEST(SetConfigFieldList, KeepsTheFilesEncodingAndTheRestOfItsText)
{
    const std::string dir = ScratchDir("column_states_encoding");
    const std::string path = Config(dir);
    std::string msg;
    // From 1, 0, 1 to 0, 1, 1: the first two columns change and the third keeps its state.
    ASSERT_TRUE(SetConfigFieldList(path, "011", msg));
    const std::string after = ReadFile(path);
    EXPECT_NE(after.find("encoding=\"GBK\""), std::string::npos);
    // The GBK bytes of the titles are still there, unconverted.
    EXPECT_NE(after.find("Title=\"名称\""), std::string::npos);
    // The report's own title and the Header band lie outside the edited band and must survive the
    // rewrite.
    EXPECT_NE(after.find("Title=\"销售明细\""), std::string::npos);
    EXPECT_NE(after.find("<Band Type=\"Header\"/>"), std::string::npos);
}

TEST(SetConfigFieldList, WritesAReadOnlyFile)
{
    const std::string dir = ScratchDir("column_states_readonly");
    const std::string path = Config(dir);
    // Takes write permission from everyone, the owner included, before the call.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    std::string msg;
    ASSERT_TRUE(SetConfigFieldList(path, "000", msg)) << msg;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mode is checked besides the result, because root can write a read-only file without any
    // change of permission.
    EXPECT_TRUE(st.st_mode & S_IWUSR) << "the owner got write permission";
}

TEST(SetConfigFieldList, AFileThatCannotBeWrittenBackFailsAndStaysAsItWas)
{
    const std::string dir = ScratchDir("column_states_unwritable");
    const std::string path = Config(dir);
    // Read before the limit is set, as the reference for all three failed saves.
    const std::string before = ReadFile(path);
    // A file-size limit below the document's size makes the save fail, for root as well.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the function can report.
    signal(SIGXFSZ, SIG_IGN);
    // Starting from the old values keeps the hard limit; only the soft one is lowered, so it can
    // be raised again without privileges.
    struct rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string msg;
    // The results are only collected while the limit holds and are checked after it is lifted. An
    // assertion failing in between could run into the limit with its own output, and a fatal one
    // would leave the limit set for later tests.
    const bool ok = SetConfigFieldList(path, "000", msg);
    TStringList titles{"Name=新"};
    std::string titleMsg;
    const bool titleOk = SetConfigFieldTitle(path, &titles, titleMsg);
    // Column 2 exists, as does the field Name above, so both title calls reach the save instead of
    // stopping at an unmatched entry.
    TStringList indexTitles{"2=新"};
    std::string indexMsg;
    const bool indexOk = SetConfigIndexTitle(path, &indexTitles, indexMsg);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(ok);
    EXPECT_EQ(msg, "配置文件保存失败！");
    EXPECT_FALSE(titleOk);
    EXPECT_EQ(titleMsg, "配置文件保存失败！");
    EXPECT_FALSE(indexOk);
    EXPECT_EQ(indexMsg, "配置文件保存失败！");
    // The old content is still whole after three failed saves, so a failure does not leave the
    // file cut off at the limit.
    EXPECT_EQ(ReadFile(path), before);
}

// ---- Titles --------------------------------------------------------------------------------

TEST(SetConfigFieldTitle, RetitlesEveryMatchingColumnIgnoringCase)
{
    const std::string dir = ScratchDir("column_titles");
    const std::string path = Config(dir, "<?xml version=\"1.0\" encoding=\"GBK\"?>"
                                         "<R Type=\"RvCustom\"><Band Type=\"DataView\">"
                                         "<DataField Field=\"Name\" Title=\"a\" Visible=\"1\"/>"
                                         "<DataField Field=\"qty\" Title=\"b\" Visible=\"1\"/>"
                                         "<DataField Field=\"NAME\" Title=\"c\" Visible=\"1\"/>"
                                         "</Band></R>");
    // The keys differ in case from the fields in both directions: "name" meets Name and NAME,
    // "QTY" meets qty. One entry retitles two columns, so the search does not stop at the first
    // match.
    TStringList titles{"name=客户名称", "QTY=数量"};
    std::string msg = "old";
    ASSERT_TRUE(SetConfigFieldTitle(path, &titles, msg));
    EXPECT_EQ(msg, "");
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    ASSERT_TRUE(GetConfigFieldList(path, list, map, msg));
    std::unique_ptr<TStrings> ownList(list), ownMap(map);
    EXPECT_EQ(Lines(*list), (std::vector<std::string>{"1客户名称", "1数量", "1客户名称"}));
}

// A title list with entries that match no column: the entries are listed and nothing is saved.
struct BadTitlesCase {
    const char *name;
    // Both title functions share this signature, which lets one test body serve field names and
    // column numbers alike.
    bool (*retitle)(const std::string &, classlib::TStrings *, std::string &);
    std::vector<std::string> titles;
    const char *message;
};

class BadTitles : public ::testing::TestWithParam<BadTitlesCase> {};

// Each list mixes good and bad entries. The file must stay the same to the byte, so the titles
// that did match are not saved either.
TEST_P(BadTitles, AreListedAndNothingIsSaved)
{
    const BadTitlesCase &c = GetParam();
    const std::string path = Config(ScratchDir(std::string("column_bad_titles_") + c.name));
    const std::string before = ReadFile(path);
    TStringList titles;
    for (const std::string &t : c.titles)
        titles.Add(t);
    std::string msg;
    EXPECT_FALSE(c.retitle(path, &titles, msg));
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(ReadFile(path), before);
}

// The message names just the entries without a match, in list order. With three columns, 0 and 4
// are out of range and "abc" is no number, while 2 is valid and is left out. The two messages
// differ in their punctuation, and the comparison is exact.
INSTANTIATE_TEST_SUITE_P(
    Columns, BadTitles,
    ::testing::Values(
        BadTitlesCase{"UnknownFieldNames", &SetConfigFieldTitle, {"Name=新名称", "Nope=x", "Qty=y", "没有=z"},
                      "有部分字段没有找到匹配的项目:\n\r  字段名:Nope, 没有！"},
        BadTitlesCase{"BadColumnNumbers", &SetConfigIndexTitle, {"0=a", "4=b", "abc=c", "2=ok"},
                      "有部分字段没有找到匹配的项目：\n\r  字段序号：0, 4, abc！"}),
    [](const ::testing::TestParamInfo<BadTitlesCase> &info) { return std::string(info.param.name); });

TEST(SetConfigIndexTitle, RetitlesByColumnNumber)
{
    const std::string path = Config(ScratchDir("column_index"));
    // Numbers count from 1 in document order, and the entries may come in any order. Column 2 is
    // not named and keeps its title and its hidden state.
    TStringList good{"3=单价（元）", "1=品名"};
    std::string msg = "old";
    ASSERT_TRUE(SetConfigIndexTitle(path, &good, msg));
    EXPECT_EQ(msg, "");
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    ASSERT_TRUE(GetConfigFieldList(path, list, map, msg));
    std::unique_ptr<TStrings> ownList(list), ownMap(map);
    EXPECT_EQ(Lines(*list), (std::vector<std::string>{"1品名", "0数量", "1单价（元）"}));
    EXPECT_NE(ReadFile(path).find("encoding=\"GBK\""), std::string::npos);
}

// Guards against a column number held in one byte, where 256 would wrap to 0 and 300 to 44.
TEST(SetConfigIndexTitle, WorksBeyond255Columns)
{
    const std::string dir = ScratchDir("column_index_many");
    std::string xml = "<R Type=\"RvCustom\"><Band Type=\"DataView\">";
    for (int i = 1; i <= 300; ++i)
        xml += "<DataField Field=\"f" + std::to_string(i) + "\" Title=\"t\" Visible=\"1\"/>";
    xml += "</Band></R>";
    const std::string path = Config(dir, xml);
    TStringList titles{"256=第256列", "300=最后"};
    std::string msg;
    ASSERT_TRUE(SetConfigIndexTitle(path, &titles, msg)) << msg;
    TStrings *list = nullptr;
    TStrings *map = nullptr;
    ASSERT_TRUE(GetConfigFieldList(path, list, map, msg));
    std::unique_ptr<TStrings> ownList(list), ownMap(map);
    ASSERT_EQ(list->Count(), 300);
    EXPECT_EQ(list->Strings(255), "1第256列");
    EXPECT_EQ(list->Strings(299), "1最后");
    EXPECT_EQ(map->Values("f256"), "第256列");
}

// ---- Probes and the no-op ------------------------------------------------------------------

TEST(CheckConfigDataField, NeedsADataFieldChild)
{
    const std::string dir = ScratchDir("column_check");
    std::string msg = "untouched";
    // An empty path counts as success and leaves the message alone, unlike a path to a file that
    // does not exist.
    EXPECT_TRUE(CheckConfigDataField("", msg));
    EXPECT_EQ(msg, "untouched");

    // The type and the band are in order and the band has a child, but not one named DataField, so
    // the check gets as far as its last step.
    const std::string none = Write(dir, "none.xml",
                                   "<R Type=\"RvAccount\"><Band Type=\"DataView\"><Field/></Band></R>");
    EXPECT_FALSE(CheckConfigDataField(none, msg));
    EXPECT_EQ(msg, "配置文件中不存在列信息节点");

    const std::string some = Config(dir);
    // The message still holds the text of the failed call, so the empty string below shows that
    // success clears it.
    EXPECT_TRUE(CheckConfigDataField(some, msg));
    EXPECT_EQ(msg, "");
}

TEST(ConfigProbes, TellThePositionedAndTheTemplateReports)
{
    const std::string dir = ScratchDir("column_probes");
    // Both probes ignore case but do not trim, so " RvModel" with its leading blank is not
    // recognized. An empty file has no type and answers false to both.
    struct Case {
        const char *xml;
        bool position;
        bool model;
    } cases[] = {
        {"<R Type=\"rvposition\"/>", true, false},
        {"<R Type=\"RVMODEL\"/>", false, true},
        {"<R Type=\" RvModel\"/>", false, false},
        {"<R Type=\"RvCustom\"/>", false, false},
        {"", false, false},
    };
    for (const Case &c : cases) {
        // The same file is written anew for each row, and both probes read it.
        const std::string path = Write(dir, "probe.xml", c.xml);
        std::string msg;
        EXPECT_EQ(IsPositionConfig(path, msg), c.position) << c.xml;
        EXPECT_EQ(IsModelConfig(path, msg), c.model) << c.xml;
    }
    std::string msg;
    // False also stands for a file that cannot be read; here the message gives the reason.
    EXPECT_FALSE(IsPositionConfig(dir + "/missing.xml", msg));
    EXPECT_EQ(msg, "配置文件不存在！");
    const std::string broken = Write(dir, "broken.xml", "<R");
    EXPECT_FALSE(IsModelConfig(broken, msg));
    EXPECT_EQ(msg, "指定的配置文件格式不对！");
}

TEST(ConfigAdjustPos, ReturnsTrueAndTouchesNothing)
{
    const std::string dir = ScratchDir("column_adjust");
    const std::string path = Config(dir, "<broken");
    // The broken file and the empty path below would fail in any function that loads the
    // configuration; true for both shows that neither is read.
    EXPECT_TRUE(ConfigAdjustPos(path, 12345));
    EXPECT_TRUE(ConfigAdjustPos("", -1));
    EXPECT_EQ(ReadFile(path), "<broken");
}
