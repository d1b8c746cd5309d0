// Files that are not regular files, or are larger than their kind ever is, are refused by the
// one reader that every file of the library goes through, and by its users: the XML
// document and the ini file. None of them blocks.
#include "classlib/Errors.h"
#include "classlib/FileUtils.h"
#include "classlib/IniFile.h"
#include "classlib/XmlDocument.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "SpecialFiles.h"
#include "TestEnv.h"

using namespace quillmark::classlib;
using quillmark::test::HangGuard;
using quillmark::test::MakeSpecialFiles;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;
namespace fs = std::filesystem;

// Each row gives a path, a limit and the expected outcome. The limit is inclusive: 1000 bytes pass
// with 1000 and fail with 999.
TEST(SpecialFiles, ReadRegularFileReadsOnlyRegularFilesWithinTheLimit)
{
    const std::string dir = ScratchDir("special_read");
    const auto special = MakeSpecialFiles(dir, 1001);
    WriteFile(dir + "/ok.txt", "hello");
    WriteFile(dir + "/limit.txt", std::string(1000, 'x'));
    fs::create_symlink(dir + "/ok.txt", dir + "/link.txt");
    struct Row { std::string path; size_t limit; bool ok; std::string bytes; };
    std::vector<Row> rows = {
        {dir + "/ok.txt", 1000, true, "hello"},
        {dir + "/link.txt", 1000, true, "hello"},           // links are followed
        {dir + "/limit.txt", 1000, true, std::string(1000, 'x')},
        {dir + "/limit.txt", 999, false, ""},
        {dir + "/missing.txt", 1000, false, ""},
        {"", 1000, false, ""},
        // A regular file that reports no size: the limit counts what is read.
        {"/proc/self/status", 100, false, ""},
    };
    for (const auto &s : special)
        rows.push_back({s.path, 1000, false, ""});
    // Opening a FIFO for reading normally waits for a writer, so the guard is in place before the
    // first read. It is given the first special file, which the message at the end takes to be the
    // FIFO, so the order of that list matters.
    HangGuard guard({special[0].path});
    for (const Row &r : rows) {
        // Starting from "old" shows that a refused read empties the output instead of leaving
        // earlier content in it.
        std::string bytes = "old", error;
        EXPECT_EQ(ReadRegularFile(r.path, r.limit, bytes, error), r.ok) << r.path;
        EXPECT_EQ(bytes, r.bytes) << r.path;
        // An error text is present exactly when the read fails.
        EXPECT_EQ(error.empty(), r.ok) << r.path << ": " << error;
    }
    std::string bytes, error;
    // The same file passes with a limit of 1 MiB, so its refusal in the table came from the limit
    // of 100.
    EXPECT_TRUE(ReadRegularFile("/proc/self/status", 1 << 20, bytes, error)) << error;
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
    EXPECT_FALSE(guard.Fired()) << "a reader blocked on the FIFO";
}

TEST(SpecialFiles, XmlDocumentRefusesWhatIsNoRegularFile)
{
    const std::string dir = ScratchDir("special_xml");
    // The size is one byte above MaxConfigFileSize, since LoadFromFile is called below without a
    // limit of its own.
    const auto special = MakeSpecialFiles(dir, MaxConfigFileSize + 1);
    HangGuard guard({special[0].path});
    for (const auto &s : special) {
        TXmlDocument doc;
        EXPECT_THROW(doc.LoadFromFile(s.path), EXmlError) << s.kind;
        // A refused load leaves the document inactive.
        EXPECT_FALSE(doc.Active()) << s.kind;
    }
    // Each kind has its own limit.
    WriteFile(dir + "/small.xml", "<r>" + std::string(2000, 'x') + "</r>");
    TXmlDocument doc;
    EXPECT_THROW(doc.LoadFromFile(dir + "/small.xml", 1000), EXmlError);
    // The file has 3 + 2000 + 4 = 2007 bytes, exactly the limit. The same object loads it after
    // the refusal above, so a failed load does not spoil the document.
    doc.LoadFromFile(dir + "/small.xml", 2007);
    EXPECT_EQ(doc.DocumentElement()->Text().size(), 2000u);
    EXPECT_FALSE(guard.Fired()) << "a reader blocked on the FIFO";
}

TEST(SpecialFiles, IniFileReadsWhatIsNoRegularFileAsMissing)
{
    const std::string dir = ScratchDir("special_ini");
    const auto special = MakeSpecialFiles(dir, MaxIniFileSize + 1, ".ini");
    HangGuard guard({special[0].path});
    for (const auto &s : special) {
        // Unlike the XML document, the ini file raises nothing here; reads give the caller's
        // default, as for a missing file.
        TIniFile ini(s.path);
        EXPECT_EQ(ini.ReadString("SysConfig", "PrintConfirmVisible", "d"), "d") << s.kind;
        EXPECT_FALSE(ini.SectionExists("SysConfig")) << s.kind;
    }
    WriteFile(dir + "/real.ini", "[SysConfig]\nPrintConfirmVisible=1\n");
    // A regular file in the same directory is read, so the defaults above come from the kind or
    // size of the files and not from their place.
    EXPECT_EQ(TIniFile(dir + "/real.ini").ReadString("SysConfig", "PrintConfirmVisible", "d"), "1");
    EXPECT_FALSE(guard.Fired()) << "a reader blocked on the FIFO";
}
