// Writes pictures of a few reports' pages for a person to look at (scripts/pictures):
// the screen preview's drawing as PNG and the printed PDF (turned into PNG by the script).
//   pack_pictures OUTDIR
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <cstdio>

#include "BenchReport.h"
#include "pack/Render.h"
#include "pack/RenderPreview.h"

using namespace quillmark;
using namespace quillmark::pack;

namespace {

// Produces files such as list-preview-1.png and list.pdf from a stream that has already been
// generated. Pages count from 1, and the loop stops at the stream's last page if fewer exist than
// asked for.
void Write(TRvPageStream &stream, const QString &dir, const QString &name, int pages)
{
    TRvRenderPreview preview;
    preview.PageStream = &stream;
    for (int p = 1; p <= std::min(pages, stream.PageCount()); ++p) {
        preview.RenderPage(p);
        // PageImage belongs to the page rendered last, so it has to be saved before the next
        // RenderPage.
        preview.PageImage().save(dir + "/" + name + "-preview-" + QString::number(p) + ".png");
    }
    TRPRender render;
    render.PageStream = &stream;
    render.RenderPdfFile((dir + "/" + name + ".pdf").toStdString(), 1, pages, 600, name.toStdString());
}

// Bar codes of every kind, a growing memo band with closed ruling, Chinese text and a picture.
void Showcase(const QString &dir)
{
    bench::BenchReport b;
    // Build is used here for its engine, view and six records. Its own list report is not printed:
    // a second report is made and selected, and Execute runs that one.
    b.Build(6);
    TRaveReport *report = b.project.ProjectManager().NewReport();
    b.project.SelectReport(report->Name(), false);
    TRavePage *page = report->FirstPage();
    // A4 in inches, in place of the 8.5 by 11.0 paper set in Build. The region ends at 7.7 across
    // and 11.0 down, inside this page.
    page->SetPageWidth(8.27);
    page->SetPageHeight(11.69);
    auto *region = b.Make<TRaveRegion>(page, page, "Region");
    region->SetLeft(0.5);
    region->SetTop(0.5);
    region->SetWidth(7.2);
    region->SetHeight(10.5);
    auto *band = b.Make<TRaveBand>(page, region, "Codes");
    band->SetHeight(5.2);
    // The codes arrive with an owner only, so this sets the parent and name that Make would have
    // set. The label ends at 1.8, left of the code at 2.0. Codes are 0.6 high and placed 0.75
    // apart; the last ends at 4.35, just above the bitmap.
    auto add = [&](TRaveBaseBarCode *code, const char *label, const std::string &value, double top) {
        code->SetParent(band);
        code->SetName(b.Name("Code"));
        code->SetLeft(2.0);
        code->SetTop(top);
        code->SetWidth(4.0);
        code->SetHeight(0.6);
        code->SetBarWidth(0.012);
        code->SetText(value);
        auto *t = b.Make<TRaveText>(page, band, "Text");
        t->SetTop(top + 0.2);
        t->SetWidth(1.8);
        t->SetText(label);
    };
    // Kept in a variable because it needs a setting add doesn't make: code set B, which has the
    // lower-case letters in the value.
    auto *c128 = CreateComponent<TRaveCode128BarCode>(page);
    c128->SetCodePage(cpCodeB);
    add(c128, "Code 128 B", "Quillmark-128", 0.0);
    add(CreateComponent<TRaveCode39BarCode>(page), "Code 39", "CODE39", 0.75);
    add(CreateComponent<TRaveI2of5BarCode>(page), "2 of 5", "12345678", 1.5);
    // The check digit is left off here and for EAN-13: 11 of 12 digits, and 12 of 13.
    add(CreateComponent<TRaveUPCBarCode>(page), "UPC-A", "01234567890", 2.25);
    add(CreateComponent<TRaveEANBarCode>(page), "EAN-13", "590123412345", 3.0);
    add(CreateComponent<TRavePostNetBarCode>(page), "POSTNET", "12345", 3.75);
    auto *bitmap = b.Make<TRaveBitmap>(page, band, "Bitmap");
    QImage picture(120, 80, QImage::Format_RGB32);
    QPainter p(&picture);
    // A new QImage has undefined pixels, so the whole area is filled first.
    p.fillRect(picture.rect(), QColor(40, 90, 160));
    p.fillRect(10, 10, 50, 30, QColor(230, 180, 40));
    // The painter would otherwise stay active on the picture until the function ends, while the
    // bitmap already uses it.
    p.end();
    bitmap->Image().SetImage(picture);
    bitmap->SetLeft(0);
    bitmap->SetTop(4.4);
    bitmap->SetWidth(1.5);
    bitmap->SetHeight(0.75);

    // Rows with a memo that grows and lines that follow it.
    auto *rows = b.Make<TRaveDataBand>(page, region, "Rows");
    rows->SetHeight(0.25);
    // The view made by Build, whose field names are used below. Without the earlier Build call
    // there would be none to take.
    TRaveDataView *view = b.project.ProjectManager().DataViews().front();
    rows->SetDataView(view);
    auto line = [&](double left, double top, double width, double height, uint8_t anchor) {
        b.Line(page, rows, left, top, width, height, anchor);
    };
    // With the lines at 1.3 and 5.0 this closes two cells, code and memo. The anchors match those
    // in Build: 0x30 for vertical lines, 0x50 for horizontal ones.
    line(0, 0, 0, 0.25, 0x30);
    line(0, 0.25, 5.0, 0, 0x50);
    auto *code = b.Make<TRaveDataText>(page, rows, "DataText");
    code->SetDataView(view);
    code->SetDataField("Code");
    code->SetLeft(0.05);
    code->SetTop(0.03);
    code->SetWidth(1.2);
    line(1.3, 0, 0, 0.25, 0x30);
    auto *memo = b.Make<TRaveDataMemo>(page, rows, "Memo");
    memo->SetDataView(view);
    // An expression joining two fields and a long literal, so the text needs more than the 0.15 of
    // height set below.
    memo->SetDataField("Name + ' ' + City + ' 这是一段较长的中文说明文字，没有空格也会在两个汉字之间换行。'");
    memo->SetLeft(1.35);
    memo->SetTop(0.03);
    memo->SetWidth(3.6);
    memo->SetHeight(0.15);
    memo->SetTruncate(true);
    line(5.0, 0, 0, 0.25, 0x30);
    b.project.Execute();
    Write(b.stream, dir, "showcase", 1);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pictures");
    QDir().mkpath(dir);
    {
        bench::BenchReport list;
        list.Build(100);
        list.project.Execute();
        Write(list.stream, dir, "list", 3);
        std::printf("list: %d pages\n", list.stream.PageCount());
    }
    Showcase(dir);
    std::printf("pictures in %s\n", dir.toLocal8Bit().constData());
    return 0;
}
