#pragma once
// A small report built in code, generated into a page stream, for the engine and render tests.
#include <memory>
#include <string>
#include <vector>

#include "classlib/MemDataSet.h"
#include "pack/Engine.h"
#include "pack/NdrStream.h"
#include "pack/NdrWriter.h"
#include "pack/RavePack.h"

namespace quillmark::test {

class ReportFixture {
public:
    // An open empty project with one report of one page, a region at (0.5, 0.5) of the given
    // size, and a data view "Data" over the connection "EngineConn" to `Data`.
    ReportFixture(double regionWidth = 7.5, double regionHeight = 10.0);
    ~ReportFixture();

    pack::TRvProject Project;
    pack::TRvNDRWriter Writer;
    pack::TRvPageStream Stream;
    pack::TRvDataSetConnection Connection;
    classlib::TMemDataSet Data;
    pack::TRaveReport *Report = nullptr;
    pack::TRavePage *Page = nullptr;
    pack::TRaveRegion *Region = nullptr;
    pack::TRaveDataView *View = nullptr;

    // Adds a field to the data set and a matching field object to the data view.
    void AddField(const std::string &name, classlib::TFieldType type, const std::string &format = "");
    pack::TRaveBand *AddBand(double height, std::initializer_list<pack::TBandPrintLoc> loc = {},
                             std::initializer_list<pack::TBandPrintOcc> occ = {},
                             pack::TRaveBand *controller = nullptr);
    pack::TRaveDataBand *AddDataBand(double height);
    pack::TRaveText *AddText(pack::TRaveControl *parent, double left, double top, const std::string &text,
                             double width = 2.0);
    pack::TRaveDataText *AddDataText(pack::TRaveControl *parent, double left, double top,
                                     const std::string &field, double width = 2.0);

    // Generates the selected report; returns the page count.
    int Generate();

    // The texts of page `page` (1-based) as drawn, in stream order.
    std::vector<std::string> Texts(int page) const;
    // All texts of page `page` joined by "|".
    std::string Joined(int page) const;

private:
    int next_ = 0;
    std::string NextName(const std::string &prefix);
};

// A letter sheet as the engine's paper while the object lives.
class LetterPaper {
public:
    explicit LetterPaper(bool landscape = false, double width = 8.5, double height = 11.0);
    ~LetterPaper();
};

} // namespace quillmark::test
