// Input a user can make that once hung or misled, on the private print server: the printer
// check and the print request with special files for every file a request reads (template,
// configuration, print settings, their .ini, pictures), and the print of a configuration whose
// undefined entity once made a phantom column.
#include <gtest/gtest.h>

#include <filesystem>

#include "../classlib/SpecialFiles.h"
#include "../printing/support/CupsTestUtil.h"
#include "TestEnv.h"
#include "classlib/FileUtils.h"
#include "classlib/Gbk.h"
#include "classlib/MemDataSet.h"
#include "classlib/Strings.h"
#include "fixtures/requests/RequestFixtures.h"
#include "quillmark/Quillmark.h"

using namespace quillmark;
using classlib::TStringList;
using quillmark::test::HangGuard;
using quillmark::test::MakeSpecialFiles;
using quillmark::test::ScratchDir;
using quillmark::test::WriteFile;
namespace fs = std::filesystem;
namespace cups = quillmark::test::cups;
namespace fx = quillmark::test::requests;

namespace {

// Waits until the queue has no job left, so that one print's job does not make the printer
// check of the next one see a busy printer.
void WaitUntilIdle(const char *queue)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        cups_job_t *jobs = nullptr;
        const int active = cupsGetJobs(&jobs, queue, 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(active, jobs);
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue, nullptr);
        const char *state = dest ? cupsGetOption("printer-state", dest->num_options, dest->options) : nullptr;
        const bool idle = active == 0 && state && std::string(state) == "3";
        cupsFreeDests(dest ? 1 : 0, dest);
        if (idle)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << queue << " did not become idle";
}

} // namespace

TEST(HostileInputPrint, CheckPrinterReadsASpecialSettingsFileAsAnUnreadableOne)
{
    const std::string dir = ScratchDir("hostile_check");
    const auto special = MakeSpecialFiles(dir, classlib::MaxSetupFileSize + 1);
    // An unreadable settings file names no printer: the selected printer is checked.
    std::string expectedMsg = "untouched";
    const bool expected = report::CheckPrinter(dir + "/missing.xml", expectedMsg);
    EXPECT_TRUE(expected) << expectedMsg;
    HangGuard guard({special[0].path});
    for (const auto &s : special) {
        std::string msg = "untouched";
        EXPECT_EQ(report::CheckPrinter(s.path, msg), expected) << s.kind;
        EXPECT_EQ(msg, expectedMsg) << s.kind;
    }
    EXPECT_FALSE(guard.Fired()) << "CheckPrinter blocked on the FIFO";
}

TEST(HostileInputPrint, PrintReportNeverBlocksOnASpecialFile)
{
    fx::ReportFiles f = fx::WriteReportFiles("hostile_print", fx::ModelConfigXml(), 3);
    const auto special = MakeSpecialFiles(f.dir, classlib::MaxTemplateFileSize + 1);
    const std::string setup = f.dir + "/setup.xml";
    WriteFile(setup, fx::SettingsXml("report.xml", "Office", "Letter", ""));
    const std::string fifo = special[0].path;
    const std::string zero = special[1].path;
    // The settings file's .ini, as a FIFO and as a link to /dev/zero.
    const std::string fifoIniSetup = f.dir + "/fifo-ini.xml";
    const std::string zeroIniSetup = f.dir + "/zero-ini.xml";
    WriteFile(fifoIniSetup, fx::SettingsXml("report.xml", "Office", "Letter", ""));
    WriteFile(zeroIniSetup, fx::SettingsXml("report.xml", "Office", "Letter", ""));
    ASSERT_EQ(::mkfifo((f.dir + "/fifo-ini.ini").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", f.dir + "/zero-ini.ini");
    HangGuard guard({fifo, f.dir + "/fifo-ini.ini"});

    struct Case {
        std::string what, templ, config, setup, picture;
        bool ok;   // false: the message of a run that raised
    };
    std::vector<Case> cases;
    for (const auto &s : special) {
        cases.push_back({std::string("template ") + s.kind, s.path, f.config, setup, "", false});
        cases.push_back({std::string("configuration ") + s.kind, f.templ, s.path, setup, "", false});
    }
    for (const std::string &path : {fifo, zero}) {
        cases.push_back({"settings " + path, f.templ, f.config, path, "", true});
        cases.push_back({"picture " + path, f.templ, f.config, setup, path, true});
    }
    cases.push_back({"settings' .ini a FIFO", f.templ, f.config, fifoIniSetup, "", true});
    cases.push_back({"settings' .ini a link to /dev/zero", f.templ, f.config, zeroIniSetup, "", true});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        classlib::TMemDataSet data;
        data.AddField("Name", classlib::TFieldType::ftString);
        data.AddField("Amount", classlib::TFieldType::ftInteger);
        data.AppendRecord({"R01", 5});
        TStringList pictures;
        if (!c.picture.empty())
            pictures.Add("Logo=" + c.picture);
        WaitUntilIdle("Office");
        std::string msg = "untouched";
        const bool ok = report::PrintReport(c.templ, c.config, c.setup, false, false, 0, &data,
                                            nullptr, msg, &pictures);
        if (c.what.find("directory") != std::string::npos) {
            // A directory is no file: the request says the file is missing.
            EXPECT_FALSE(ok);
            EXPECT_EQ(msg, c.what.rfind("template", 0) == 0 ? "打印报表模板文件不存在！"
                                                            : "打印报表配置文件不存在！");
        } else if (c.ok) {
            EXPECT_TRUE(ok) << msg;
            EXPECT_EQ(msg, "untouched");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(msg, "打印过程中出现错误！");
        }
    }
    EXPECT_FALSE(guard.Fired()) << "PrintReport blocked on a FIFO";
}

TEST(HostileInputPrint, AnUndefinedEntityMakesNoColumnInThePrint)
{
    // Eight columns behind a DOCTYPE that names a DTD which is never loaded; the undefined
    // entity in the third title reads as empty text.
    std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
                      "<!DOCTYPE Report SYSTEM \"report.dtd\">\n"
                      "<Report Type=\"RvCustom\" Title=\"EIGHT\">\n"
                      "  <Band Type=\"DataTitle\"><Row Type=\"RvTitleDetail\" Height=\"8\"/></Band>\n"
                      "  <Band Type=\"DataView\" Height=\"6\">\n";
    for (int i = 1; i <= 8; ++i)
        xml += "    <DataField Field=\"F" + std::to_string(i) + "\" Title=\"" +
               (i == 3 ? std::string("H&undefined;3") : "H" + std::to_string(i)) +
               "\" Visible=\"1\" Length=\"20\" Type=\"RvString\"/>\n";
    xml += "  </Band>\n</Report>\n";
    fx::ReportFiles f = fx::WriteReportFiles("hostile_entity_print", xml);
    const std::string setup = f.dir + "/setup.xml";
    WriteFile(setup, fx::SettingsXml("report.xml", "Office", "Letter", ""));

    classlib::TMemDataSet data;
    std::vector<classlib::TFieldValue> row;
    for (int i = 1; i <= 8; ++i) {
        data.AddField("F" + std::to_string(i), classlib::TFieldType::ftString);
        row.emplace_back("v" + std::to_string(i));
    }
    data.AppendRecord(row);
    WaitUntilIdle("Office");
    const std::set<std::string> before = cups::JobPdfs("Office");
    std::string msg = "untouched";
    ASSERT_TRUE(report::PrintReport(f.templ, f.config, setup, false, false, 0, &data, nullptr, msg,
                                    nullptr)) << msg;
    EXPECT_EQ(msg, "untouched");
    const std::string pdf = cups::WaitForNewJobPdf("Office", before);
    ASSERT_FALSE(pdf.empty());
    const std::string text = cups::PdfText(pdf);
    for (const char *word : {"H1", "H2", "H3", "H8", "v1", "v3", "v8"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " in\n" << text;
    EXPECT_EQ(text.find("undefined"), std::string::npos);
}
