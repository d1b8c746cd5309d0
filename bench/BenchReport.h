/*
 * Builds a whole list report in memory, with no template or database. Build ties the project to
 * the writer and the writer to the page stream, fills the data set, then places bands in a body
 * region and a footer region below it. It generates nothing itself: the caller runs
 * project.Execute() afterwards and reads the pages from stream. Parallel arrays of column names,
 * types and widths drive the fields, the titles and the data texts, so a column keeps its place
 * from band to band.
 */
#pragma once
// The benchmark's list report, built directly with the pack: a title on every page, two title
// rows, a data band of 8 data texts with ruling, a total band and a page-number footer region.
#include <string>

#include "classlib/MemDataSet.h"
#include "pack/Engine.h"
#include "pack/NdrWriter.h"
#include "pack/RavePack.h"

namespace quillmark::bench {

using namespace quillmark::pack;

// Build hands the addresses of writer, stream and data to other objects, so a BenchReport must
// stay where it is until its report has run; don't copy or move it after Build. Call Build once
// per object, since a second call would add the same eight fields to data again.
struct BenchReport {
    TRvProject project;
    TRvNDRWriter writer;
    TRvPageStream stream;
    TRvDataSetConnection connection;
    classlib::TMemDataSet data;
    int counter = 0;

    // One counter serves every prefix and is raised before use, so a number is not reused within
    // the object: HLine5 is followed by VLine6, not VLine1.
    std::string Name(const char *prefix) { return prefix + std::to_string(++counter); }

    // Owner and parent are separate on purpose: parts of the layout are owned by the page but sit
    // in a region or band, while data fields have the view as both.
    template <class T>
    T *Make(TRaveComponent *owner, TRaveComponent *parent, const char *prefix)
    {
        T *c = CreateComponent<T>(owner, parent);
        c->SetName(Name(prefix));
        return c;
    }

    void Line(TRavePage *page, TRaveBand *band, double left, double top, double width, double height,
              uint8_t anchor = 0)
    {
        // A height of exactly 0 selects the horizontal class, so callers pass a literal 0 for it.
        // Both casts are needed because the conditional operator finds no common type for pointers
        // to two sibling classes.
        TRaveLine *l = height == 0 ? static_cast<TRaveLine *>(Make<TRaveHLine>(page, band, "HLine"))
                                   : static_cast<TRaveLine *>(Make<TRaveVLine>(page, band, "VLine"));
        l->SetLeft(left);
        l->SetTop(top);
        l->SetWidth(width);
        l->SetHeight(height);
        l->SetAnchor(anchor);
    }

    void Build(int records)
    {
        // The region positions below are worked out for this 8.5 by 11.0 paper; change them
        // together.
        SetEnginePaperSource([] { return TEnginePaper{8.5, 11.0, false}; });
        writer.StatusFormat = "正在生成第 %p 页";
        writer.StreamMode = smUser;
        writer.SetStream(&stream);
        project.SetEngine(&writer);
        project.Open();
        TRaveReport *report = project.ProjectManager().NewReport();
        project.SelectReport(report->Name(), false);
        TRavePage *page = report->FirstPage();

        const char *names[8] = {"Code", "Name", "Qty", "Price", "Amount", "Date", "City", "Note"};
        const classlib::TFieldType types[8] = {
            classlib::TFieldType::ftString, classlib::TFieldType::ftString, classlib::TFieldType::ftInteger,
            classlib::TFieldType::ftFloat, classlib::TFieldType::ftFloat, classlib::TFieldType::ftDateTime,
            classlib::TFieldType::ftString, classlib::TFieldType::ftString};
        const double widths[8] = {0.8, 1.3, 0.6, 0.9, 1.1, 1.0, 0.8, 1.4};
        connection.SetName("BenchConn");
        connection.SetDataSet(&data);
        TRaveDataView *view = project.ProjectManager().NewDataView();
        // The view is tied to the connection by name, so this must match the name given to
        // connection above.
        view->SetConnectionName("BenchConn");
        // Each column is declared twice under the same name, in the data set and as a field of the
        // view. The data texts and the sum refer to that name later.
        for (int i = 0; i < 8; ++i) {
            data.AddField(names[i], types[i]);
            TRaveDataField *field = nullptr;
            if (types[i] == classlib::TFieldType::ftInteger) {
                field = Make<TRaveIntegerField>(view, view, "Field");
            } else if (types[i] == classlib::TFieldType::ftFloat) {
                auto *f = Make<TRaveFloatField>(view, view, "Field");
                f->SetDisplayFormat("#,##0.00");
                field = f;
            } else if (types[i] == classlib::TFieldType::ftDateTime) {
                auto *f = Make<TRaveDateTimeField>(view, view, "Field");
                f->SetDisplayFormat("yyyy-mm-dd");
                field = f;
            } else {
                field = Make<TRaveStringField>(view, view, "Field");
            }
            field->SetFieldName(names[i]);
        }
        const char *cities[4] = {"北京", "上海", "广州", "深圳"};
        for (int r = 0; r < records; ++r) {
            // Values must follow the AddField order above. They depend only on r, so equal record
            // counts give equal reports. For r = 1003: code C101003, quantity 3, price 3.75,
            // amount 11.25.
            data.AppendRecord({"C" + std::to_string(100000 + r), "商品名称" + std::to_string(r % 97), r % 500,
                               (r % 1000) * 1.25, (r % 500) * (r % 1000) * 1.25, 45000.0 + r % 3650,
                               cities[r % 4], "备注"});
        }
        data.Open();

        // The widths add up to 7.9, so with a left edge of 0.3 the table ends at 8.2.
        double tableWidth = 0;
        for (double w : widths)
            tableWidth += w;
        auto *region = Make<TRaveRegion>(page, page, "Region");
        region->SetLeft(0.3);
        region->SetTop(0.4);
        region->SetWidth(tableWidth);
        // Gives 10.1, so the body ends at 10.5 and the strip below it is left for the footer
        // region.
        region->SetHeight(11.0 - 0.4 - 0.5);

        // Header: a title on every page.
        auto *header = Make<TRaveBand>(page, region, "BandHeader");
        header->SetHeight(0.45);
        header->BandStyle().PrintLoc = {plBodyHeader};
        header->BandStyle().PrintOcc = {poFirst, poNewPage};
        auto *title = Make<TRaveText>(page, header, "Text");
        title->SetWidth(tableWidth);
        title->SetTop(0.05);
        title->SetText("销售明细报表 Sales list");
        title->Font().SetSize(16);
        title->SetFontJustify(pjCenter);
        // Two title rows.
        auto *titles = Make<TRaveBand>(page, region, "BandTitle");
        titles->SetHeight(0.5);
        titles->BandStyle().PrintLoc = {plBodyHeader};
        titles->BandStyle().PrintOcc = {poFirst, poNewPage};
        Line(page, titles, 0, 0, tableWidth, 0);
        Line(page, titles, 0, 0.25, tableWidth, 0);
        Line(page, titles, 0, 0, 0, 0.5);
        // x is the left edge of the current column. Texts are inset by 0.02 on both sides, so the
        // first spans 0.02 to 0.78 and its closing line stands at 0.8.
        double x = 0;
        for (int i = 0; i < 8; ++i) {
            auto *t = Make<TRaveText>(page, titles, "Text");
            t->SetLeft(x + 0.02);
            t->SetTop(0.05);
            t->SetWidth(widths[i] - 0.04);
            t->SetText(names[i]);
            t->SetFontJustify(pjCenter);
            t->SetTruncate(true);
            auto *n = Make<TRaveText>(page, titles, "Text");
            n->SetLeft(x + 0.02);
            n->SetTop(0.3);
            n->SetWidth(widths[i] - 0.04);
            n->SetText(std::to_string(i + 1));
            n->SetFontJustify(pjCenter);
            x += widths[i];
            Line(page, titles, x, 0, 0, 0.5);
        }
        // Data band: 8 data texts with ruling.
        auto *band = Make<TRaveDataBand>(page, region, "BandData");
        // Header and titles take 0.95 of the body's 10.1, which leaves 9.15, or 45 rows of this
        // height on a page.
        const double h = 0.2;
        band->SetHeight(h);
        band->SetDataView(view);
        // The controller can only be set here, because the data band did not exist when the header
        // and title bands were made.
        header->SetControllerBand(band);
        titles->SetControllerBand(band);
        Line(page, band, 0, 0, 0, h, 0x30);
        Line(page, band, 0, h, tableWidth, 0, 0x50);
        x = 0;
        for (int i = 0; i < 8; ++i) {
            auto *t = Make<TRaveDataText>(page, band, "DataField");
            t->SetDataView(view);
            t->SetDataField(names[i]);
            t->SetLeft(x + 0.02);
            t->SetTop(0.02);
            t->SetWidth(widths[i] - 0.04);
            t->SetTruncate(true);
            t->SetFontJustify(types[i] == classlib::TFieldType::ftFloat ||
                                      types[i] == classlib::TFieldType::ftInteger
                                  ? pjRight
                                  : pjLeft);
            x += widths[i];
            Line(page, band, x, 0, 0, h, 0x30);
        }
        // Total band.
        auto *total = Make<TRaveBand>(page, region, "BandTotal");
        total->SetHeight(h);
        total->SetControllerBand(band);
        total->BandStyle().PrintLoc = {plBodyFooter};
        // Without poNewPage, unlike the header and title bands, as the total belongs to the end of
        // the list and not to each page.
        total->BandStyle().PrintOcc = {poFirst};
        Line(page, total, 0, h, tableWidth, 0);
        auto *caption = Make<TRaveText>(page, total, "Text");
        caption->SetText("合计");
        caption->SetWidth(1);
        auto *sum = Make<TRaveCalcText>(page, total, "DataCalcText");
        sum->SetController(band);
        sum->SetDataView(view);
        sum->SetDataField("Amount");
        sum->SetDisplayFormat("#,##0.00");
        // The four widths before Amount add up to 3.6, where that column starts. Reordering the
        // columns means changing this sum and the width index too.
        sum->SetLeft(widths[0] + widths[1] + widths[2] + widths[3]);
        sum->SetWidth(widths[4] - 0.04);
        sum->SetFontJustify(pjRight);
        // Page-number footer region.
        auto *footer = Make<TRaveRegion>(page, page, "RegionFooter");
        footer->SetLeft(0.3);
        footer->SetTop(region->Top() + region->Height());
        footer->SetWidth(tableWidth);
        footer->SetHeight(0.2);
        auto *fband = Make<TRaveBand>(page, footer, "BandHeader");
        fband->SetHeight(0.2);
        fband->BandStyle().PrintLoc = {plBodyHeader};
        fband->BandStyle().PrintOcc = {poFirst, poNewPage};
        auto *number = Make<TRaveDataText>(page, fband, "RvDataText");
        number->SetWidth(tableWidth);
        // An expression rather than a field name: quoted literals joined with report values. That
        // is why this text gets no data view.
        number->SetDataField("'第 '+Report.CurrentPage+'/'+Report.TotalPages+'页'");
        number->SetFontJustify(pjRight);
        number->Font().SetSize(11);
    }
};

} // namespace quillmark::bench
