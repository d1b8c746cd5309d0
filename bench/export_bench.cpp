// The list report of examples/list, from a SQLite data set of N records, run the way
// PrintReport runs it (report object, print settings, Prepare, data set, parameters, Execute)
// into the generation driver. With --print it also prints the whole report through PrintReport
// on the current printer (CUPS_SERVER selects the server). Prints figures, asserts nothing.
// --dump FILE writes the whole page stream as text, --pdf FILE its first 20 pages at 600 dpi
// (to check that a change keeps the output).
//   export_bench [N] [--print] [--dump FILE] [--pdf FILE]
#include <QApplication>

#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "classlib/SqliteDataSet.h"
#include "classlib/Strings.h"
#include "output/RvFormSetup.h"
#include "pack/NdrStream.h"
#include "pack/NdrWriter.h"
#include "quillmark/Quillmark.h"
#include "report_service/RvReportUtil.h"
#include "SampleData.h"
#include "StreamDump.h"

namespace fs = std::filesystem;
using namespace quillmark;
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

double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int n = 100000;
    bool print = false;
    std::string dumpFile, pdfFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--print") == 0)
            print = true;
        else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc)
            dumpFile = argv[++i];
        else if (std::strcmp(argv[i], "--pdf") == 0 && i + 1 < argc)
            pdfFile = argv[++i];
        else
            n = std::atoi(argv[i]);
    }
    const fs::path examples = fs::path(QM_SOURCE_DIR) / "examples/list";
    const std::string templateFile = (examples / "list-template.xml").string();
    const std::string configFile = (examples / "sales-list.xml").string();
    const std::string setupFile = (examples / "PrintSet.xml").string();

    auto t0 = Clock::now();
    const std::string db = bench::MakeSalesDatabase(examples / "sales.sql", n, "quillmark-export-bench");
    classlib::TSqliteDataSet data(db, "SELECT * FROM sales");
    data.Open();
    classlib::TStringList params;
    bench::FillSalesParams(params);
    auto t1 = Clock::now();

    std::string message;
    int pages = 0;
    double prepare = 0, generate = 0, generateCpu = 0;
    {
        report::TRvReport rep;
        rep.SetProjectFile(templateFile);
        rep.ConfigFile = configFile;
        rep.SetupFile = setupFile;
        rep.ShowSetup = false;
        rep.Preview = true;
        rep.Generated = true;   // a preview's re-run: Execute hands over to the generation driver
        output::TPrintConfig config;
        config.StorePosition = true;
        output::LoadPrintConfig(setupFile, configFile, config);
        rep.PrintConfig = config;
        auto a = Clock::now();
        if (!rep.Prepare(message, 0)) {
            std::fprintf(stderr, "Prepare failed\n");
            return 1;
        }
        rep.SetDataSet(&data);
        for (int i = 0; i < params.Count(); ++i)
            rep.SetParam(params.Names(i), params.ValueFromIndex(i));
        auto b = Clock::now();
        const double cpu0 = CpuSeconds();
        if (!rep.Execute(message)) {
            std::fprintf(stderr, "Execute failed\n");
            return 1;
        }
        generateCpu = CpuSeconds() - cpu0;
        auto c = Clock::now();
        prepare = Seconds(a, b);
        generate = Seconds(b, c);
        if (rep.NDRWriter && rep.NDRWriter->Stream()) {
            const pack::TRvPageStream &stream = *rep.NDRWriter->Stream();
            pages = stream.PageCount();
            std::printf("  page stream: %.0f bytes/page\n", double(stream.ByteSize()) / std::max(pages, 1));
            if (!dumpFile.empty())
                bench::DumpStream(stream, dumpFile);
            if (!pdfFile.empty())
                bench::WritePdf(stream, pdfFile, 20);
        }
    }
    std::printf("list report, N = %d records (SQLite), %d pages\n", n, pages);
    std::printf("  sample data and data set: %.2f s\n", Seconds(t0, t1));
    std::printf("  prepare (settings, configuration, layout build) + bind: %.3f s\n", prepare);
    std::printf("  execute into the generation driver: %.3f s, %.0f records/s, %.0f pages/s "
                "(%.0f records per CPU second)\n",
                generate, n / generate, pages / generate, n / generateCpu);

    if (print) {
        auto p0 = Clock::now();
        std::string printMessage;
        bool ok = report::PrintReport(templateFile, configFile, setupFile, false, false, 0, &data,
                                      &params, printMessage, nullptr);
        auto p1 = Clock::now();
        std::printf("  PrintReport (direct print, job submitted): %s, %.2f s, %.0f pages/s\n",
                    ok ? "ok" : "failed", Seconds(p0, p1), pages / Seconds(p0, p1));
    }
    std::printf("  peak RSS: %.1f MiB\n", PeakRssMiB());
    return 0;
}
