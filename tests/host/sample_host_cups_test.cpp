// The sample host prints each sample report on the private print server; the PDFs that arrive
// hold the reports' texts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "../printing/support/CupsTestUtil.h"

using namespace quillmark::test;

namespace {

struct SampleCase {
    const char *report;
    int pages;                      // 0: at least one
    std::vector<std::string> texts;
};

class SampleHost : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleHost, PrintsTheSampleReport)
{
    const SampleCase &c = GetParam();
    const std::string host = std::string(QM_BINARY_DIR) + "/examples/host/quillmark-sample-host";
    const std::set<std::string> before = cups::JobPdfs("Office");

    CommandResult run = RunCommand("'" + host + "' --report " + c.report + " --work '" +
                                   ScratchDir(std::string("sample-host-") + c.report) + "' 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The job was sent; wait for the queue to write it.
    const std::string pdf = cups::WaitForNewJobPdf("Office", before);
    ASSERT_FALSE(pdf.empty()) << "no job arrived; host said: " << run.output;

    if (c.pages > 0) {
        EXPECT_EQ(cups::PdfPages(pdf), c.pages);
    }
    const std::string text = cups::PdfText(pdf);
    for (const std::string &gbk : c.texts) {
        const std::string expected = quillmark::classlib::toUtf8(gbk);   // pdftotext writes UTF-8
        EXPECT_NE(text.find(expected), std::string::npos) << "missing \"" << expected << "\" in\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, SampleHost,
    ::testing::Values(
        SampleCase{"list", 9, {"销售明细表", "北京华联商贸有限公司", "XS20260001", "XS20260200", "第1/9页", "第9/9页"}},
        SampleCase{"wide", 0, {"XS20260001"}},
        SampleCase{"label", 1, {"SHIPPING LABEL", "SO-2026-0815", "杭州西湖茶叶合作社", "王芳"}},
        SampleCase{"account", 0, {"客户编号", "C001", "C050", "上海市中山路115号"}}),
    [](const ::testing::TestParamInfo<SampleCase> &info) { return std::string(info.param.report); });

} // namespace
