// A run shows its progress window as soon as it starts: the window is up and painted before
// the host's data set is sorted, and it is gone afterwards, also when generation fails.
#include "report_service/RvReportUtil.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <stdexcept>
#include <string>

#include "../output/fixtures/drivers/StatusPaints.h"
#include "TestEnv.h"
#include "classlib/SqliteDataSet.h"
#include "fixtures/requests/RequestFixtures.h"
#include "output/RvFormStatus.h"
#include "pack/NdrWriter.h"

using namespace quillmark;
using output::RvStatusForm;
namespace fx = quillmark::test::requests;

namespace {

// The host's data set: notes what the user sees of the progress window when it is sorted, and
// can fail the generation that follows.
class WatchedDataSet : public classlib::TSqliteDataSet {
public:
    WatchedDataSet(const std::string &db, const test::drivers::StatusPaints &paints, bool failAfterSort)
        : TSqliteDataSet(db, "SELECT Name, Amount FROM sales"), paints_(paints),
          failAfterSort_(failAfterSort)
    {
    }
    void SetSort(const std::string &sortText) override
    {
        sorted = true;
        windowShownAtSort = RvStatusForm != nullptr && RvStatusForm->isVisible();
        windowPaintsAtSort = paints_.WindowPaints();
        TSqliteDataSet::SetSort(sortText);
    }
    void Next() override
    {
        if (sorted && failAfterSort_)
            throw std::runtime_error("the data set fails while the pages are made");
        TSqliteDataSet::Next();
    }
    bool sorted = false;
    bool windowShownAtSort = false;
    int windowPaintsAtSort = 0;

private:
    const test::drivers::StatusPaints &paints_;
    bool failAfterSort_;
};

TEST(StatusWindowEarly, IsShownAndPaintedBeforeTheDataIsSorted)
{
    struct Case {
        const char *name;
        bool failGeneration;
    } cases[] = {{"a run", false}, {"a run whose generation fails", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fx::ReportFiles f =
            fx::WriteReportFiles(std::string("status_early_") + (c.failGeneration ? "fail" : "ok"),
                                 fx::ModelConfigXml(), 30);
        // The data set outlives the report object that reads it.
        test::drivers::StatusPaints paints;
        WatchedDataSet data(f.db, paints, c.failGeneration);
        report::TRvReport report;
        report.SetProjectFile(f.templ);
        report.ConfigFile = f.config;
        report.Preview = true;
        report.Generated = true;   // the modal preview's re-run: no printer, no window
        std::string msg;
        ASSERT_TRUE(report.Prepare(msg, 0)) << msg;
        report.PrintConfig.SortFields = {{"Amount", "1"}};
        paints.Clear();
        report.SetDataSet(&data);
        EXPECT_EQ(report.Execute(msg), !c.failGeneration) << msg;
        ASSERT_TRUE(data.sorted);
        EXPECT_TRUE(data.windowShownAtSort);
        EXPECT_GT(data.windowPaintsAtSort, 0);
        // One window for the whole run, gone at its end.
        EXPECT_EQ(paints.WindowShows(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(RvStatusForm, nullptr);
        EXPECT_EQ(report.NDRWriter->StatusLabel, nullptr);
    }
}

} // namespace
