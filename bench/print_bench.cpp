// A list report's page stream (mostly 9-point text) printed through the printer renderer's PDF
// path and through the base renderer; prints pages/s and KiB/page.
//   print_bench [pages] [dpi]      (default 200 pages at 600 dpi)
// Run with QT_QPA_PLATFORM=offscreen and the project's FONTCONFIG_FILE.
#include <QApplication>
#include <QByteArray>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "classlib/Gbk.h"
#include "output/RvPrinter.h"
#include "pack/NdrStream.h"
#include "pack/Render.h"

using namespace quillmark;
using Clock = std::chrono::steady_clock;

namespace {

// Per page: a 16-point title, a 10-point column head, 40 rows of 8 nine-point cells with
// ruling (left, right and centred columns, Chinese and Latin text) and an 11-point page number.
void BuildStream(pack::TRvPageStream &stream, int pages)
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

// Through RenderPdfBytes, the way the printer renderer makes its print job's document.
void Measure(const char *name, pack::TRPRender &render, int pages, int dpi)
{
    const std::clock_t c0 = std::clock();
    const auto t0 = Clock::now();
    const QByteArray pdf = render.RenderPdfBytes(1, pages, dpi, "bench");
    const auto t1 = Clock::now();
    const double cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
    const double s = std::chrono::duration<double>(t1 - t0).count();
    // CPU time too: on a busy machine the wall clock says more about the other processes.
    std::printf("  %-16s %d pages in %.3f s, %.0f pages/s (%.0f per CPU second), %.1f KiB/page\n",
                name, pages, s, pages / s, pages / cpu, pdf.size() / 1024.0 / pages);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 200;
    const int dpi = argc > 2 ? std::atoi(argv[2]) : 600;
    pack::TRvPageStream stream;
    BuildStream(stream, pages);
    std::printf("list report, %d pages at %d dpi\n", pages, dpi);
    for (int round = 0; round < 3; ++round) {
        output::TRvPrinter printer;
        printer.PageStream = &stream;
        Measure("printer (PDF)", printer, pages, dpi);
        pack::TRPRender base;
        base.PageStream = &stream;
        Measure("base renderer", base, pages, dpi);
    }
    return 0;
}
