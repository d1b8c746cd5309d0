#include "output/RvFormPreview.h"

#include "classlib/Gbk.h"
#include "output/RvFormStatus.h"
#include "output/RvPrinter.h"
#include "pack/NdrWriter.h"
#include "pack/RvProject.h"
#include "report_service/RvReportUtil.h"

#include <QLabel>
#include <QPointer>

namespace quillmark::output {

namespace {

pack::TRvNDRWriter &WriterOf(report::TRvReport &Report)
{
    if (!Report.NDRWriter)
        throw pack::EPackEngineError("The report has no page-stream writer");
    return *Report.NDRWriter;
}

pack::TRvProject &ProjectOf(report::TRvReport &Report)
{
    if (!Report.Project)
        throw pack::EPackEngineError("The report has no project");
    return *Report.Project;
}

// Releases the writer's stream when the scope ends, also when a step raised.
class TStreamRelease {
public:
    explicit TStreamRelease(pack::TRvNDRWriter &writer) : writer_(writer) {}
    ~TStreamRelease() { ReleasePageStream(writer_); }
    TStreamRelease(const TStreamRelease &) = delete;
    TStreamRelease &operator=(const TStreamRelease &) = delete;

private:
    pack::TRvNDRWriter &writer_;
};

// Closes the progress window when the scope ends, also when a step raised: a direct print
// closes it after printing or after a failure, before freeing it.
class TStatusClose {
public:
    explicit TStatusClose(TStatusGeneration &status) : status_(status) {}
    ~TStatusClose() { status_.Close(); }
    TStatusClose(const TStatusClose &) = delete;
    TStatusClose &operator=(const TStatusClose &) = delete;

private:
    TStatusGeneration &status_;
};

// The progress window shown ahead of its driver, until a driver takes it over.
QPointer<TRvStatusForm> StatusShownAhead;

} // namespace

pack::TRvPageStream *BeginReportRun(report::TRvReport &Report)
{
    pack::TRvNDRWriter &writer = WriterOf(Report);
    pack::TRvProject &project = ProjectOf(Report);
    Report.Generated = true;
    if (!project.Active())
        project.Open();
    writer.FirstPage = 1;
    writer.LastPage = 9999;
    writer.StreamMode = pack::smUser;
    writer.FileName.clear();
    // The stream held before belongs to whoever shows it; it is not released here.
    auto *stream = new pack::TRvPageStream();
    writer.SetStream(stream);
    return stream;
}

TStatusAhead::TStatusAhead()
{
    // At most one progress window: one left over from an earlier run goes now.
    delete RvStatusForm;
    RvStatusForm = new TRvStatusForm(nullptr);
    StatusShownAhead = RvStatusForm;
    RvStatusForm->ShowPainted();
}

TStatusAhead::~TStatusAhead()
{
    // The run stopped before a driver took the window over.
    delete StatusShownAhead.data();
    StatusShownAhead = nullptr;
}

TStatusGeneration::TStatusGeneration(report::TRvReport &Report) : report_(Report)
{
    pack::TRvNDRWriter &writer = WriterOf(Report);
    const bool shownAhead = RvStatusForm != nullptr && RvStatusForm == StatusShownAhead;
    StatusShownAhead = nullptr;
    if (!shownAhead) {
        // At most one progress window: one left over from an earlier run (closed, not yet
        // freed by the event loop) goes now.
        delete RvStatusForm;
        RvStatusForm = new TRvStatusForm(nullptr);
    }
    QLabel *label = RvStatusForm->StatusLabel;
    writer.StatusLabel = label;
    QPointer<TRvStatusForm> form = RvStatusForm;
    writer.ShowStatus = [form](const QString &text) {
        if (form)
            form->ShowProgress(text);
    };
    // Should the window be freed by the event loop before this scope ends, the writer must
    // not keep writing into its label.
    pack::TRvNDRWriter *writerPtr = &writer;
    QObject::connect(RvStatusForm, &QObject::destroyed, [writerPtr, label] {
        if (writerPtr->StatusLabel == label) {
            writerPtr->StatusLabel = nullptr;
            writerPtr->ShowStatus = nullptr;
        }
    });
    if (!shownAhead)
        RvStatusForm->ShowPainted();
}

TStatusGeneration::~TStatusGeneration()
{
    delete RvStatusForm;
    if (report_.NDRWriter) {
        report_.NDRWriter->StatusLabel = nullptr;
        report_.NDRWriter->ShowStatus = nullptr;
    }
}

void TStatusGeneration::Generate()
{
    ProjectOf(report_).Execute();
    // The last page's text is shown, however soon it followed the one painted before.
    if (RvStatusForm)
        RvStatusForm->FlushProgress();
}

void TStatusGeneration::Close()
{
    if (RvStatusForm)
        RvStatusForm->close();
}

void ReleasePageStream(pack::TRvNDRWriter &Writer)
{
    // Only a stream given to the writer is ours to release; its own one it frees itself.
    if (Writer.StreamMode != pack::smUser)
        return;
    pack::TRvPageStream *stream = Writer.Stream();
    Writer.SetStream(nullptr);
    delete stream;
}

bool GenerateReport(report::TRvReport &Report)
{
    BeginReportRun(Report);
    TStatusGeneration status(Report);
    status.Generate();
    status.Close();
    return true;
}

std::string PrintStatusText(int page)
{
    return "正在打印第 " + std::to_string(page) + " 页";
}

bool PrintReportDirect(report::TRvReport &Report, std::string &Msg)
{
    Msg.clear();
    BeginReportRun(Report);
    pack::TRvNDRWriter &writer = WriterOf(Report);
    {
        // Clean-up in reverse order: printer, progress window (closed, then freed), page stream.
        TStreamRelease streamRelease(writer);
        TStatusGeneration status(Report);
        TStatusClose statusClose(status);
        status.Generate();   // the window stays up while printing
        {
            TRvPrinter printer(&writer);
            printer.PageStream = writer.Stream();
            const TPrintConfig &config = Report.PrintConfig;
            if (config.Valid && config.RangeType != 0) {
                printer.FirstPage = config.PageFrom;
                printer.LastPage = config.PageTo;
            } else {
                printer.FirstPage = 1;
                printer.LastPage = 9999;
            }
            // The device prints one copy per job; every copy is a job of its own.
            const int copies = config.Copies < 1 ? 1 : config.Copies;
            // The window goes on showing progress while the pages are made and sent.
            printer.OnPageRendered = [](int page) {
                if (RvStatusForm)
                    RvStatusForm->ShowProgress(classlib::toQString(PrintStatusText(page)));
            };
            for (int copy = 0; copy < copies; ++copy) {
                printer.Render();
                if (RvStatusForm)
                    RvStatusForm->FlushProgress();
            }
            // The stream is not the printer's to release.
            printer.PageStream = nullptr;
        }
    }
    ProjectOf(Report).Close();
    return true;
}

} // namespace quillmark::output
