// A list report built directly with the pack, generated and rendered; prints figures.
//   pack_bench [records...]      (default 10000 100000); QM_DPI sets the PDF resolution (600)
//   pack_bench N --dump FILE --pdf FILE   also writes the page stream as text and its first 20
//                                         pages as a PDF (to check that a change keeps the output)
// Run with QT_QPA_PLATFORM=offscreen and the project's FONTCONFIG_FILE.
#include <QApplication>
#include <QBuffer>
#include <QScrollArea>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>

#include "BenchReport.h"
#include "StreamDump.h"
#include "pack/Render.h"
#include "pack/RenderPreview.h"

using namespace quillmark;
using namespace quillmark::pack;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// CPU time of this thread: on a busy machine the wall clock says more about the other processes.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string dumpFile, pdfFile;

void Run(int records)
{
    bench::BenchReport b;
    b.Build(records);
    auto t0 = Clock::now();
    const double cpu0 = CpuSeconds();
    b.project.Execute();
    const double cpu = CpuSeconds() - cpu0;
    auto t1 = Clock::now();
    const int pages = b.stream.PageCount();
    const double gen = Seconds(t0, t1);
    std::printf("N = %d records, %d pages\n", records, pages);
    std::printf("  generation: %.3f s, %.0f records/s, %.0f pages/s (%.0f records per CPU second)\n", gen,
                records / gen, pages / gen, records / cpu);
    std::printf("  page stream: %.0f bytes/page (%.2f KiB), total %.1f MiB\n",
                double(b.stream.ByteSize()) / pages, double(b.stream.ByteSize()) / pages / 1024.0,
                b.stream.ByteSize() / 1048576.0);
    if (!dumpFile.empty())
        bench::DumpStream(b.stream, dumpFile);
    if (!pdfFile.empty())
        bench::WritePdf(b.stream, pdfFile, 20);

    TRPRender render;
    render.PageStream = &b.stream;
    const int pdfPages = std::min(pages, 1000);
    QByteArray pdf;
    pdf.reserve(pdfPages * 8192);
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    auto t2 = Clock::now();
    render.RenderPdf(buffer, 1, pdfPages, std::getenv("QM_DPI") ? std::atoi(std::getenv("QM_DPI")) : 600, "bench");
    auto t3 = Clock::now();
    std::printf("  PDF at 600 dpi: %d pages in %.3f s, %.0f pages/s, %.1f KiB/page\n", pdfPages,
                Seconds(t2, t3), pdfPages / Seconds(t2, t3), pdf.size() / 1024.0 / pdfPages);

    QScrollArea area;
    area.resize(1000, 800);
    TRvRenderPreview preview;
    preview.SetScrollBox(&area);
    preview.PageStream = &b.stream;
    preview.Render();
    const int draws = std::min(pages, 50);
    auto t4 = Clock::now();
    for (int i = 1; i <= draws; ++i)
        preview.RenderPage(i);
    auto t5 = Clock::now();
    std::printf("  preview at 100 %%: %.2f ms per page\n", Seconds(t4, t5) * 1000.0 / draws);
    std::printf("  peak RSS: %.1f MiB\n", PeakRssKiB() / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--dump" && i + 1 < argc)
            dumpFile = argv[++i];
        else if (std::string(argv[i]) == "--pdf" && i + 1 < argc)
            pdfFile = argv[++i];
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {10000, 100000};
    for (int n : sizes)
        Run(n);
    return 0;
}
