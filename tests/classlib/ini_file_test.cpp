/*
 * Checks how values are found in an ini file: names match regardless of ASCII case, the first of
 * several equal sections or keys counts, and a value that is absent or does not convert gives the
 * caller's default. One deliberately untidy file serves the whole first test. A path that cannot
 * be read as a file acts like an empty one, and an existing object sees later changes on disk.
 */
#include "classlib/IniFile.h"

#include <gtest/gtest.h>

#include "TestEnv.h"

using namespace quillmark::classlib;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;

TEST(IniFile, ReadsSectionsAndKeys)
{
    const std::string file = ScratchDir("ini_read") + "/print.ini";
    // The text starts with a UTF-8 byte order mark and mixes both line endings. "orphan" stands
    // before the first section, so it belongs to none.
    WriteFile(file, "\xEF\xBB\xBF; settings\r\n"
                    "orphan=1\r\n"
                    "[SysConfig]\r\n"
                    "  PrintConfirmVisible = 0 \r\n"
                    "Title=\"月报 \"\r\n"
                    "Count=42\n"
                    "Hex=$1F\n"
                    "Bad=12x\n"
                    "Empty=\n"
                    "noequals\n"
                    "Count=99\n"
                    "[报表\x81]]\n"          // a double-byte character whose trail byte is "]"
                    "Name=甲\n"
                    "[sysconfig]\n"
                    "Late=1\n");
    TIniFile ini(file);
    struct Row { const char *section, *key, *def, *expected; };
    // Blanks around an unquoted value are dropped, while the quotes of Title keep its trailing
    // blank.
    const Row rows[] = {
        {"SysConfig", "PrintConfirmVisible", "x", "0"},
        {"SYSCONFIG", "printconfirmvisible", "x", "0"},
        {"SysConfig", "Title", "", "月报 "},
        {"SysConfig", "Count", "", "42"},       // the first key of a name counts
        {"SysConfig", "Empty", "d", ""},
        {"SysConfig", "noequals", "d", "d"},
        {"SysConfig", "orphan", "d", "d"},
        {"SysConfig", "Late", "d", "d"},         // a repeated section is not read
        {"报表\x81]", "Name", "", "甲"},
        {"Other", "Count", "d", "d"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ini.ReadString(r.section, r.key, r.def), r.expected) << r.section << "/" << r.key;

    EXPECT_EQ(ini.ReadInteger("SysConfig", "Count", -1), 42);
    // $ marks hexadecimal: 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("SysConfig", "Hex", -1), 31);
    // "12x" gives the default instead of the 12 at its start.
    EXPECT_EQ(ini.ReadInteger("SysConfig", "Bad", -1), -1);
    EXPECT_EQ(ini.ReadInteger("SysConfig", "Empty", -1), -1);
    EXPECT_EQ(ini.ReadInteger("SysConfig", "Missing", 7), 7);
    EXPECT_FALSE(ini.ReadBool("SysConfig", "PrintConfirmVisible", true));
    EXPECT_TRUE(ini.ReadBool("SysConfig", "Count", false));
    // Asking with both defaults shows that the result follows the default and is not a fixed
    // answer.
    EXPECT_TRUE(ini.ReadBool("SysConfig", "Title", true));    // not a number: the default
    EXPECT_FALSE(ini.ReadBool("SysConfig", "Title", false));
    EXPECT_TRUE(ini.SectionExists("sysCONFIG"));
    EXPECT_TRUE(ini.ValueExists("SysConfig", "Empty"));
    EXPECT_FALSE(ini.ValueExists("SysConfig", "Late"));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"SysConfig", "报表\x81]"}));
    // Keys come in file order and a repeated key is listed again, although reading it gives the
    // first value. The line without "=" is no key.
    EXPECT_EQ(ini.ReadSection("SysConfig"),
              (std::vector<std::string>{"PrintConfirmVisible", "Title", "Count", "Hex", "Bad", "Empty", "Count"}));
}

TEST(IniFile, MissingFileGivesDefaults)
{
    TIniFile ini(ScratchDir("ini_missing") + "/none.ini");
    EXPECT_EQ(ini.ReadString("SysConfig", "PrintConfirmVisible", "1"), "1");
    EXPECT_EQ(ini.ReadInteger("SysConfig", "PrintConfirmVisible", 5), 5);
    EXPECT_TRUE(ini.ReadBool("SysConfig", "PrintConfirmVisible", true));
    EXPECT_FALSE(ini.SectionExists("SysConfig"));
    EXPECT_TRUE(ini.ReadSections().empty());
    TIniFile dir(ScratchDir("ini_dir"));   // a directory reads as an empty file
    EXPECT_EQ(dir.ReadString("a", "b", "c"), "c");
}

TEST(IniFile, ChangesShowWithoutReopening)
{
    const std::string file = ScratchDir("ini_fresh") + "/a.ini";
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 0);
    // The object has already been read once without a file, so anything remembered from that read
    // would still give 0 below.
    WriteFile(file, "[S]\nK=3\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 3);
}
