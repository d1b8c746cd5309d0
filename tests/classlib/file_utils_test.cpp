/*
 * Checks path splitting, which is expected to follow the text of the path alone, and a few calls
 * that change or query the disk. Paths are passed to the library in GBK while names on disk are
 * UTF-8, so a test that goes to the disk itself converts them with toUtf8 first.
 */
#include "classlib/FileUtils.h"
#include "classlib/Gbk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestEnv.h"

using namespace quillmark::classlib;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;

TEST(FileUtils, NamePartsOfPaths)
{
    // dir keeps its final slash, so dir followed by name gives path again. ext starts at the last
    // dot of the name, so the dot in "dir.v2/" does not count and "b.tar.gz" yields ".gz".
    struct Row { const char *path, *name, *dir, *ext, *changed; };
    // changed = ChangeFileExt(path, ".ini")
    const Row rows[] = {
        {"/home/u/报表/月报.xml", "月报.xml", "/home/u/报表/", ".xml", "/home/u/报表/月报.ini"},
        {"report.rav", "report.rav", "", ".rav", "report.ini"},
        {"dir.v2/noext", "noext", "dir.v2/", "", "dir.v2/noext.ini"},
        {"a/b.tar.gz", "b.tar.gz", "a/", ".gz", "a/b.tar.ini"},
        {"dir/", "", "dir/", "", "dir/.ini"},
        {"", "", "", "", ".ini"},
        {"/x/.hidden", ".hidden", "/x/", ".hidden", "/x/.ini"},
        {"c:\\win\\a.txt", "c:\\win\\a.txt", "", ".txt", "c:\\win\\a.ini"},   // "\" is no separator here
    };
    for (const Row &r : rows) {
        EXPECT_EQ(ExtractFileName(r.path), r.name) << r.path;
        EXPECT_EQ(ExtractFilePath(r.path), r.dir) << r.path;
        EXPECT_EQ(ExtractFileExt(r.path), r.ext) << r.path;
        EXPECT_EQ(ChangeFileExt(r.path, ".ini"), r.changed) << r.path;
    }
    // An empty extension removes the old one together with its dot.
    EXPECT_EQ(ChangeFileExt("a/b.xml", ""), "a/b");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
}

TEST(FileUtils, ExistsAndForceDirectories)
{
    const std::string root = ScratchDir("file_utils_dirs");
    const std::string deep = root + "/一/two/三";   // GBK names reach the disk as UTF-8
    EXPECT_FALSE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(ForceDirectories(deep));           // already there
    EXPECT_TRUE(DirectoryExists(deep));
    struct stat st {};
    // Asking the system directly with UTF-8 names proves which bytes reached the disk, not just
    // that two library calls agree with each other.
    EXPECT_EQ(::stat((root + "/" + toUtf8("一") + "/two/" + toUtf8("三")).c_str(), &st), 0);
    EXPECT_FALSE(FileExists(deep));                 // a directory is no file
    const std::string file = deep + "/f.txt";
    EXPECT_FALSE(FileExists(file));
    WriteFile(toUtf8(file), "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(ForceDirectories(file + "/sub"));  // a file stands in the way
    EXPECT_FALSE(ForceDirectories(""));
    EXPECT_FALSE(FileExists(""));
}

TEST(FileUtils, ClearReadOnlyAddsTheOwnersWritePermission)
{
    const std::string file = ScratchDir("file_utils_ro") + "/ro.txt";
    WriteFile(file, "x");
    // 0444 takes the write bit from everyone, the owner included.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_TRUE(ClearReadOnly(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // 0444 with the owner's 0200 added is 0644; the mask drops the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0644u);             // only the owner's write bit is added
    EXPECT_TRUE(ClearReadOnly(file));                 // already writable
    EXPECT_FALSE(ClearReadOnly(file + ".missing"));
}
