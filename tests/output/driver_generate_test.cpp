// The common preamble of the run drivers and the regeneration driver: all pages into a new
// stream, under the progress window, and the clean-up when generation raises.
#include "output/RvFormPreview.h"

#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "fixtures/drivers/PagedReport.h"
#include "fixtures/drivers/StatusCloses.h"
#include "output/RvFormStatus.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quillmark;
using output::RvStatusForm;

namespace {

// What the writer's per-page updates saw of the progress window.
struct ProgressSeen {
    std::vector<std::string> labels;
    int visiblePages = 0;
    int labelIsWritersPages = 0;
};

void WatchProgress(pack::TRvNDRWriter &writer, ProgressSeen &seen, int throwOnPage = 0)
{
    writer.OnPage = [&writer, &seen, throwOnPage](int page) {
        if (RvStatusForm != nullptr) {
            seen.labels.push_back(classlib::fromQString(RvStatusForm->StatusLabel->text()));
            if (RvStatusForm->isVisible())
                ++seen.visiblePages;
            if (writer.StatusLabel == RvStatusForm->StatusLabel)
                ++seen.labelIsWritersPages;
        } else {
            seen.labels.push_back("<no progress window>");
        }
        if (page == throwOnPage)
            throw std::runtime_error("generation fails on this page");
    };
}

void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class DriverGenerate : public ::testing::Test {
protected:
    void SetUp() override
    {
        report_ = std::make_unique<report::TRvReport>();
        ASSERT_TRUE(report_->Project && report_->NDRWriter);
        test::drivers::BuildPagedReport(*report_, 5);
    }
    void TearDown() override
    {
        ProcessDeferredDeletes();
        EXPECT_EQ(RvStatusForm, nullptr);
        if (report_ && report_->NDRWriter)
            output::ReleasePageStream(*report_->NDRWriter);
        report_.reset();
    }
    pack::TRvNDRWriter &Writer() { return *report_->NDRWriter; }
    std::unique_ptr<report::TRvReport> report_;
};

TEST_F(DriverGenerate, PreambleResetsTheWriterAndKeepsTheOldStream)
{
    pack::TRvPageStream old;
    old.BeginPage(8.5, 11.0);
    Writer().SetStream(&old);
    Writer().FirstPage = 2;
    Writer().LastPage = 3;
    Writer().StreamMode = pack::smMemory;
    Writer().FileName = "pages.ndr";
    report_->Project->Close();
    report_->Generated = false;

    pack::TRvPageStream *stream = output::BeginReportRun(*report_);

    EXPECT_TRUE(report_->Generated);
    EXPECT_TRUE(report_->Project->Active());
    EXPECT_EQ(Writer().FirstPage, 1);
    EXPECT_EQ(Writer().LastPage, 9999);
    EXPECT_EQ(Writer().StreamMode, pack::smUser);
    EXPECT_TRUE(Writer().FileName.empty());
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(stream, &old);
    EXPECT_EQ(Writer().Stream(), stream);
    EXPECT_TRUE(stream->Empty());
    EXPECT_EQ(old.PageCount(), 1);   // not released, not touched
}

TEST_F(DriverGenerate, GeneratesEveryPageUnderTheProgressWindow)
{
    // A page range in the settings restricts printing only.
    report_->PrintConfig.Valid = true;
    report_->PrintConfig.RangeType = 1;
    report_->PrintConfig.PageFrom = 2;
    report_->PrintConfig.PageTo = 3;
    Writer().FirstPage = 2;
    Writer().LastPage = 3;
    pack::TRvPageStream old;
    Writer().SetStream(&old);
    ProgressSeen seen;
    WatchProgress(Writer(), seen);

    EXPECT_TRUE(output::GenerateReport(*report_));

    pack::TRvPageStream *stream = Writer().Stream();
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(stream, &old);
    EXPECT_EQ(stream->PageCount(), 5);
    const std::vector<std::string> expected = {"正在生成第 1 页", "正在生成第 2 页", "正在生成第 3 页",
                                               "正在生成第 4 页", "正在生成第 5 页"};
    EXPECT_EQ(seen.labels, expected);
    EXPECT_EQ(seen.visiblePages, 5);
    EXPECT_EQ(seen.labelIsWritersPages, 5);
    // Afterwards: no progress window, no label in the writer, the project still open, the new
    // stream still the writer's.
    EXPECT_EQ(RvStatusForm, nullptr);
    EXPECT_EQ(Writer().StatusLabel, nullptr);
    EXPECT_TRUE(report_->Project->Active());
    EXPECT_TRUE(report_->Generated);
}

TEST_F(DriverGenerate, ARerunGivesTheWriterAFreshStreamEachTime)
{
    ASSERT_TRUE(output::GenerateReport(*report_));
    std::unique_ptr<pack::TRvPageStream> first(Writer().Stream());   // the window's to release
    ASSERT_TRUE(output::GenerateReport(*report_));
    pack::TRvPageStream *second = Writer().Stream();
    EXPECT_NE(second, first.get());
    EXPECT_EQ(first->PageCount(), 5);
    EXPECT_EQ(second->PageCount(), 5);
}

TEST_F(DriverGenerate, AFailureFreesTheProgressWindowAndKeepsTheIncompleteStream)
{
    ProgressSeen seen;
    WatchProgress(Writer(), seen, 2);
    EXPECT_THROW(output::GenerateReport(*report_), std::runtime_error);
    EXPECT_EQ(seen.labels.size(), 2u);
    EXPECT_EQ(RvStatusForm, nullptr);
    EXPECT_EQ(Writer().StatusLabel, nullptr);
    ASSERT_NE(Writer().Stream(), nullptr);   // the writer keeps the new stream
    EXPECT_TRUE(report_->Project->Active());
}

// Which runs close the progress window before freeing it: the regeneration closes it after
// generating and frees it at once after a failure; a direct print closes it also after a
// failure (generation fails here, before anything is printed).
TEST_F(DriverGenerate, ProgressWindowIsClosedBeforeItIsFreed)
{
    struct Case {
        const char *name;
        bool direct;
        int failOnPage;
        int closes;
    } cases[] = {
        {"regeneration", false, 0, 1},
        {"failing regeneration", false, 2, 0},
        {"failing direct print", true, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgressSeen seen;
        WatchProgress(Writer(), seen, c.failOnPage);
        test::drivers::StatusCloses closes;
        std::string msg = "stale";
        if (c.failOnPage != 0) {
            if (c.direct)
                EXPECT_THROW(output::PrintReportDirect(*report_, msg), std::runtime_error);
            else
                EXPECT_THROW(output::GenerateReport(*report_), std::runtime_error);
        } else {
            EXPECT_TRUE(output::GenerateReport(*report_));
        }
        EXPECT_EQ(closes.Count(), c.closes);
        EXPECT_EQ(RvStatusForm, nullptr);
        EXPECT_EQ(Writer().StatusLabel, nullptr);
        // Only the direct print releases its stream after a failure.
        EXPECT_EQ(Writer().Stream() == nullptr, c.direct);
        output::ReleasePageStream(Writer());
        ProcessDeferredDeletes();
    }
}

TEST_F(DriverGenerate, ALeftOverProgressWindowMakesWayForTheNewOne)
{
    RvStatusForm = new output::TRvStatusForm(nullptr);
    RvStatusForm->show();
    RvStatusForm->close();   // released, not yet freed
    ProgressSeen seen;
    WatchProgress(Writer(), seen);
    EXPECT_TRUE(output::GenerateReport(*report_));
    EXPECT_EQ(seen.labelIsWritersPages, 5);
    ProcessDeferredDeletes();
    EXPECT_EQ(RvStatusForm, nullptr);
}

TEST_F(DriverGenerate, ReleasingTheStreamLeavesTheWriterWithoutOne)
{
    output::BeginReportRun(*report_);
    ASSERT_NE(Writer().Stream(), nullptr);
    output::ReleasePageStream(Writer());
    EXPECT_EQ(Writer().Stream(), nullptr);
    output::ReleasePageStream(Writer());   // nothing left: nothing happens
    EXPECT_EQ(Writer().Stream(), nullptr);
}

TEST_F(DriverGenerate, NoReportSelectedRaisesAfterTheCleanUp)
{
    report_->Project->Close();   // the report is gone; opening again gives an empty project
    EXPECT_ANY_THROW(output::GenerateReport(*report_));
    EXPECT_EQ(RvStatusForm, nullptr);
    EXPECT_EQ(Writer().StatusLabel, nullptr);
}

} // namespace
