/*
 * Builds a small report in code and runs it into a page stream that tests can read back. The
 * constructor links project, writer and stream, opens the project and creates report, page, region
 * and data view; the Add methods then hang bands, texts and fields onto these. Generate runs the
 * report, after which Texts and Joined read the stream, so they have nothing to show before it.
 * Apart from the fixture, LetterPaper sets the engine's paper source for as long as it lives.
 */
#include "EngineSupport.h"

namespace quillmark::test {

using namespace quillmark::pack;

ReportFixture::ReportFixture(double regionWidth, double regionHeight)
{
    Writer.StatusFormat = "page %p";
    Writer.StreamMode = smUser;
    Writer.SetStream(&Stream);
    Project.SetEngine(&Writer);
    Project.Open();
    Report = Project.ProjectManager().NewReport();
    Project.SelectReport(Report->Name(), false);
    Page = Report->FirstPage();
    // The first argument is the owner, the second the parent: the page owns the components that
    // the fixture adds, whichever region or band they sit in.
    Region = CreateComponent<TRaveRegion>(Page, Page);
    Region->SetName(NextName("Region"));
    Region->SetLeft(0.5);
    Region->SetTop(0.5);
    Region->SetWidth(regionWidth);
    Region->SetHeight(regionHeight);
    Connection.SetName("EngineConn");
    Connection.SetDataSet(&Data);
    View = Project.ProjectManager().NewDataView();
    // The view finds its connection by name, so this must equal the name given to Connection
    // above.
    View->SetConnectionName("EngineConn");
}

ReportFixture::~ReportFixture()
{
    // Runs before the members are destroyed, so the project closes while writer, stream and data
    // set still exist.
    Project.Close();
}

std::string ReportFixture::NextName(const std::string &prefix)
{
    // One counter serves all prefixes, so the numbers run on: the region is "Region1" and the next
    // component, say a band, "Band2".
    return prefix + std::to_string(++next_);
}

void ReportFixture::AddField(const std::string &name, classlib::TFieldType type, const std::string &format)
{
    Data.AddField(name, type);
    TRaveDataField *field = nullptr;
    switch (type) {
    case classlib::TFieldType::ftInteger: {
        auto *f = CreateComponent<TRaveIntegerField>(View, View);
        f->SetDisplayFormat(format);
        field = f;
        break;
    }
    case classlib::TFieldType::ftFloat:
    case classlib::TFieldType::ftCurrency: {
        auto *f = CreateComponent<TRaveFloatField>(View, View);
        f->SetDisplayFormat(format);
        field = f;
        break;
    }
    case classlib::TFieldType::ftDateTime: {
        auto *f = CreateComponent<TRaveDateTimeField>(View, View);
        f->SetDisplayFormat(format);
        field = f;
        break;
    }
    default:
        // Types without a case of their own become string fields, and the format is dropped for
        // them.
        field = CreateComponent<TRaveStringField>(View, View);
    }
    field->SetName(NextName("Field"));
    field->SetFieldName(name);
}

TRaveBand *ReportFixture::AddBand(double height, std::initializer_list<TBandPrintLoc> loc,
                                  std::initializer_list<TBandPrintOcc> occ, TRaveBand *controller)
{
    auto *band = CreateComponent<TRaveBand>(Page, Region);
    band->SetName(NextName("Band"));
    band->SetHeight(height);
    band->BandStyle().PrintLoc = TBandPrintLocs(loc);
    band->BandStyle().PrintOcc = TBandPrintOccs(occ);
    if (controller)
        band->SetControllerBand(controller);
    return band;
}

TRaveDataBand *ReportFixture::AddDataBand(double height)
{
    auto *band = CreateComponent<TRaveDataBand>(Page, Region);
    band->SetName(NextName("DataBand"));
    band->SetHeight(height);
    band->SetDataView(View);
    return band;
}

TRaveText *ReportFixture::AddText(TRaveControl *parent, double left, double top, const std::string &text,
                                  double width)
{
    auto *t = CreateComponent<TRaveText>(Page, parent);
    t->SetName(NextName("Text"));
    t->SetLeft(left);
    t->SetTop(top);
    t->SetWidth(width);
    t->SetText(text);
    return t;
}

TRaveDataText *ReportFixture::AddDataText(TRaveControl *parent, double left, double top,
                                          const std::string &field, double width)
{
    auto *t = CreateComponent<TRaveDataText>(Page, parent);
    t->SetName(NextName("DataText"));
    t->SetLeft(left);
    t->SetTop(top);
    t->SetWidth(width);
    t->SetDataView(View);
    t->SetDataField(field);
    return t;
}

int ReportFixture::Generate()
{
    // A data set that the test has opened itself is left as it is.
    if (!Data.Active())
        Data.Open();
    Project.Execute();
    return Stream.PageCount();
}

std::vector<std::string> ReportFixture::Texts(int page) const
{
    std::vector<std::string> out;
    // Pages count from 1 here and from 0 in the stream. A page outside the range gives an empty
    // list.
    if (page < 1 || page > Stream.PageCount())
        return out;
    for (const auto &run : Stream.Texts(page - 1))
        out.push_back(Stream.ResolvedText(run));
    return out;
}

std::string ReportFixture::Joined(int page) const
{
    std::string out;
    for (const auto &t : Texts(page)) {
        if (!out.empty())
            out += "|";
        out += t;
    }
    return out;
}

LetterPaper::LetterPaper(bool landscape, double width, double height)
{
    // Captured by value because the function outlives this constructor; references to the
    // parameters would dangle.
    SetEnginePaperSource([=] { return TEnginePaper{width, height, landscape}; });
}

LetterPaper::~LetterPaper()
{
    // Clears the source instead of bringing back an earlier one, so two of these objects should
    // not overlap.
    SetEnginePaperSource(nullptr);
}

} // namespace quillmark::test
