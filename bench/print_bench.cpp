// PDF pages/s of the printer renderer (the document of a direct print) and the peak memory of a
// direct print. Prints figures, asserts nothing.
//   print_bench [list|export|pack] [pages] [dpi] [--pdf FILE]
//       list (default): a synthetic 9-point list report's page stream, printer and base renderer;
//       export: the pages of export_bench (the list report of examples/list from SQLite);
//       pack: the pages of pack_bench (the list report built with the pack).
//       Default 1000 pages (list 200) at 600 dpi; --pdf also writes the printer's PDF to FILE.
//   print_bench --preview N
//       The export report over N records, then the time until the screen preview has painted its
//       first page (drawn and the scroll area painted, offscreen).
//   print_bench --preview-window N
//       The modal preview of PrintReport's road over N records: the time from the progress
//       window's hiding (generation done) to the first paint of the page in the preview window.
//   print_bench --print-report N
//       PrintReport of the examples/list report over N SQLite records on the current printer
//       (CUPS_SERVER selects the server); prints the time and the peak RSS of the process.
// Run with QT_QPA_PLATFORM=offscreen and the project's FONTCONFIG_FILE.
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollArea>
#include <QTimer>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchReport.h"
#include "SampleData.h"
#include "classlib/Gbk.h"
#include "classlib/SqliteDataSet.h"
#include "classlib/Strings.h"
#include "output/RvFormPreviewModal.h"
#include "output/RvFormSetup.h"
#include "output/RvFormStatus.h"
#include "output/RvPrinter.h"
#include "pack/NdrStream.h"
#include "pack/NdrWriter.h"
#include "pack/Render.h"
#include "pack/RenderPreview.h"
#include "quillmark/Quillmark.h"
#include "report_service/RvReportUtil.h"

namespace fs = std::filesystem;
using namespace quillmark;
using Clock = std::chrono::steady_clock;

namespace {

// Resident memory now, MiB.
double RssMiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Per page: a 16-point title, a 10-point column head, 40 rows of 8 nine-point cells with
// ruling (left, right and centred columns, Chinese and Latin text) and an 11-point page number.
void BuildListStream(pack::TRvPageStream &stream, int pages)
{
    pack::TStreamFont title{"宋体", 16.0, 1};
    pack::TStreamFont head{"宋体", 10.0, 1};
    pack::TStreamFont cell{"宋体", 9.0};
    pack::TStreamFont number{"Arial", 11.0};
    const double widths[8] = {0.8, 1.3, 0.6, 0.9, 1.1, 1.0, 0.8, 1.4};
    const pack::TPrintJustify justs[8] = {pack::pjLeft, pack::pjLeft, pack::pjRight, pack::pjRight,
                                          pack::pjRight, pack::pjCenter, pack::pjLeft, pack::pjLeft};
    const char *heads[8] = {"编码", "名称", "数量", "单价", "金额", "日期", "城市", "备注"};
    const char *cities[5] = {"北京", "上海", "广州", "深圳", "杭州"};
    int record = 0;
    for (int p = 0; p < pages; ++p) {
        stream.BeginPage(8.5, 11.0);
        const int pen = stream.PenIndex(pack::TStreamPen{});
        stream.AddText(0.3f, 0.3f, 7.9f, 0.3f, "商品销售明细表", stream.FontIndex(title), pack::pjCenter, false);
        double x = 0.3;
        const int headFont = stream.FontIndex(head);
        for (int c = 0; c < 8; ++c) {
            stream.AddText(float(x), 0.8f, float(widths[c]), 0.2f, heads[c], headFont, pack::pjCenter, false);
            x += widths[c];
        }
        const int cellFont = stream.FontIndex(cell);
        for (int r = 0; r < 40; ++r, ++record) {
            const float y = 1.05f + 0.22f * r;
            const std::string texts[8] = {
                "C" + std::to_string(100000 + record),
                "商品名称" + std::to_string(record % 97),
                std::to_string(record % 500),
                std::to_string(record % 89) + ".50",
                std::to_string((record % 500) * (record % 89)) + ".00",
                "2026-12-" + std::to_string(10 + record % 18),
                cities[record % 5],
                record % 3 == 0 ? "加急 Express" : "normal"};
            x = 0.3;
            for (int c = 0; c < 8; ++c) {
                stream.AddText(float(x + 0.03), y, float(widths[c] - 0.06), 0.2f, texts[c], cellFont,
                               justs[c], true);
                x += widths[c];
            }
            stream.AddLine(0.3f, y + 0.21f, 8.2f, y + 0.21f, pen);
        }
        stream.AddText(6.2f, 10.4f, 2.0f, 0.2f, "第 " + std::to_string(p + 1) + " 页",
                       stream.FontIndex(number), pack::pjRight, false);
    }
}

// ----- the report of export_bench: examples/list from a SQLite data set -----

fs::path Examples() { return fs::path(QM_SOURCE_DIR) / "examples/list"; }

const std::string kTemplate = (Examples() / "list-template.xml").string();
const std::string kConfig = (Examples() / "sales-list.xml").string();
const std::string kSetup = (Examples() / "PrintSet.xml").string();

// The export report prepared for a preview-driver run over `data`, with the sample parameters.
bool PrepareSalesReport(report::TRvReport &rep, classlib::TDataSet &data, bool generated)
{
    rep.SetProjectFile(kTemplate);
    rep.ConfigFile = kConfig;
    rep.SetupFile = kSetup;
    rep.ShowSetup = false;
    rep.Preview = true;
    rep.Generated = generated;
    output::TPrintConfig config;
    config.StorePosition = true;
    output::LoadPrintConfig(kSetup, kConfig, config);
    rep.PrintConfig = config;
    std::string message;
    if (!rep.Prepare(message, 0))
        return false;
    rep.SetDataSet(&data);
    classlib::TStringList params;
    bench::FillSalesParams(params);
    for (int i = 0; i < params.Count(); ++i)
        rep.SetParam(params.Names(i), params.ValueFromIndex(i));
    return true;
}

// The export report generated the way export_bench does it; the report keeps its page stream.
struct ExportReport {
    std::unique_ptr<classlib::TSqliteDataSet> data;
    report::TRvReport rep;

    pack::TRvPageStream *Generate(int records)
    {
        data = std::make_unique<classlib::TSqliteDataSet>(bench::MakeSalesDatabase(Examples() / "sales.sql", records, "quillmark-print-bench"), "SELECT * FROM sales");
        data->Open();
        std::printf("  data set open: RSS %.1f MiB\n", RssMiB());
        if (!PrepareSalesReport(rep, *data, true))
            return nullptr;
        std::string message;
        if (!rep.Execute(message) || !rep.NDRWriter || !rep.NDRWriter->Stream())
            return nullptr;
        pack::TRvPageStream *stream = rep.NDRWriter->Stream();
        std::printf("  generated %d pages: RSS %.1f MiB (peak %.1f), page stream %.1f MiB (%.0f bytes/page)\n",
                    stream->PageCount(), RssMiB(), PeakRssMiB(), stream->ByteSize() / 1048576.0,
                    double(stream->ByteSize()) / std::max(1, stream->PageCount()));
        return stream;
    }
};

// Through RenderPdfBytes, the way the printer renderer makes its print job's document.
QByteArray Measure(const char *name, pack::TRPRender &render, int pages, int dpi)
{
    const std::clock_t c0 = std::clock();
    const auto t0 = Clock::now();
    QByteArray pdf = render.RenderPdfBytes(1, pages, dpi, "bench");
    const auto t1 = Clock::now();
    const double cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
    const double s = std::chrono::duration<double>(t1 - t0).count();
    // CPU time too: on a busy machine the wall clock says more about the other processes.
    std::printf("  %-16s %d pages in %.3f s, %.0f pages/s (%.0f per CPU second), %.1f KiB/page\n",
                name, pages, s, pages / s, pages / cpu, pdf.size() / 1024.0 / pages);
    return pdf;
}

// Notes when the progress window hides and when the preview window's page is first painted,
// then closes the preview.
class PaintWatch : public QObject {
public:
    QElapsedTimer clock;
    qint64 statusHidden = -1, painted = -1;
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Hide &&
            dynamic_cast<output::TRvStatusForm *>(object) != nullptr)
            statusHidden = clock.elapsed();
        if (event->type() == QEvent::Paint && painted < 0 && output::RsPreviewForm &&
            output::RsPreviewForm->NDRPreview && output::RsPreviewForm->NDRPreview->ScrollBox() &&
            object == output::RsPreviewForm->NDRPreview->ScrollBox()->widget()) {
            painted = clock.elapsed();
            QTimer::singleShot(0, [] {
                if (output::RsPreviewForm)
                    output::RsPreviewForm->close();
            });
        }
        return false;
    }
};

int PreviewWindowRun(int records)
{
    classlib::TSqliteDataSet data(bench::MakeSalesDatabase(Examples() / "sales.sql", records, "quillmark-print-bench"), "SELECT * FROM sales");
    data.Open();
    report::TRvReport rep;
    if (!PrepareSalesReport(rep, data, false))
        return 1;
    std::string message;
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    watch.clock.start();
    const bool ok = rep.Execute(message);
    qApp->removeEventFilter(&watch);
    std::printf("preview window, N = %d records: %s, generation done at %.3f s, first page painted %lld ms later\n",
                records, ok ? "ok" : "failed", watch.statusHidden / 1000.0,
                watch.painted - watch.statusHidden);
    return 0;
}

int PrintReportRun(int records)
{
    const auto t0 = Clock::now();
    classlib::TSqliteDataSet data(bench::MakeSalesDatabase(Examples() / "sales.sql", records, "quillmark-print-bench"), "SELECT * FROM sales");
    data.Open();
    std::printf("  data set open: RSS %.1f MiB\n", RssMiB());
    classlib::TStringList params;
    bench::FillSalesParams(params);
    const auto t1 = Clock::now();
    std::string message;
    const bool ok = report::PrintReport(kTemplate, kConfig, kSetup, false, false, 0, &data, &params,
                                        message, nullptr);
    const auto t2 = Clock::now();
    std::printf("PrintReport, N = %d records (SQLite): %s, data set %.2f s, print %.2f s, peak RSS %.1f MiB\n",
                records, ok ? "ok" : "failed", std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t1).count(), PeakRssMiB());
    return ok ? 0 : 1;
}

int PreviewRun(int records)
{
    ExportReport report;
    pack::TRvPageStream *stream = report.Generate(records);
    if (!stream)
        return 1;
    QScrollArea area;
    area.resize(1000, 800);
    area.show();
    QApplication::processEvents();
    for (int round = 0; round < 3; ++round) {
        pack::TRvRenderPreview preview;
        const auto t0 = Clock::now();
        preview.SetScrollBox(&area);
        preview.PageStream = stream;
        preview.Render();
        area.repaint();
        QApplication::processEvents();
        const auto t1 = Clock::now();
        std::printf("preview, N = %d records, %d pages: first page painted %.1f ms after generation\n",
                    records, stream->PageCount(), std::chrono::duration<double>(t1 - t0).count() * 1000.0);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::string source = "list", pdfPath;
    int numbers[2] = {0, 600};
    int counted = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preview-window") == 0 && i + 1 < argc)
            return PreviewWindowRun(std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc)
            return PreviewRun(std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--print-report") == 0 && i + 1 < argc)
            return PrintReportRun(std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--pdf") == 0 && i + 1 < argc)
            pdfPath = argv[++i];
        else if (std::strcmp(argv[i], "list") == 0 || std::strcmp(argv[i], "export") == 0 ||
                 std::strcmp(argv[i], "pack") == 0)
            source = argv[i];
        else if (counted < 2)
            numbers[counted++] = std::atoi(argv[i]);
    }
    int pages = numbers[0] > 0 ? numbers[0] : (source == "list" ? 200 : 1000);
    const int dpi = numbers[1];

    pack::TRvPageStream listStream;
    bench::BenchReport packReport;
    ExportReport exportReport;
    pack::TRvPageStream *stream = &listStream;
    if (source == "list") {
        BuildListStream(listStream, pages);
    } else if (source == "pack") {
        // 45 records a page.
        packReport.Build(pages * 46);
        packReport.project.Execute();
        stream = &packReport.stream;
    } else {
        // 22 records a page.
        stream = exportReport.Generate(pages * 23 + 23);
        if (!stream) {
            std::fprintf(stderr, "the export report failed\n");
            return 1;
        }
    }
    if (stream->PageCount() < pages)
        pages = stream->PageCount();
    std::printf("%s report, %d pages at %d dpi\n", source.c_str(), pages, dpi);
    for (int round = 0; round < 3; ++round) {
        output::TRvPrinter printer;
        printer.PageStream = stream;
        const QByteArray pdf = Measure("printer (PDF)", printer, pages, dpi);
        if (round == 0 && !pdfPath.empty()) {
            std::ofstream(pdfPath, std::ios::binary).write(pdf.constData(), pdf.size());
        }
        if (source == "list") {
            pack::TRPRender base;
            base.PageStream = stream;
            Measure("base renderer", base, pages, dpi);
        }
    }
    return 0;
}
