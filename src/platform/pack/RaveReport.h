#pragma once
// Reports, pages, regions and bands.
#include <string>
#include <vector>

#include "pack/RaveComponent.h"

namespace quillmark::pack {

class TRavePage;
class TRaveDataView;

// A report: owned by the project manager; owns its pages.
class TRaveReport : public TRaveComponent {
public:
    explicit TRaveReport(TRaveComponent *owner) : TRaveComponent(owner) {}
    const char *ClassName() const override { return "TRaveReport"; }

    // Descriptive name; reports are found by Name or FullName.
    const std::string &FullName() const { return fullName_; }
    void SetFullName(const std::string &v) { fullName_ = v; }

    // The page generation starts with: the one set, else the first owned page; nullptr if none.
    TRavePage *FirstPage() const;
    void SetFirstPage(TRavePage *page);   // a page owned by this report, or nullptr
    std::vector<TRavePage *> Pages() const;

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

protected:
    void Notification(TRaveComponent *destroyed) override;

private:
    std::string fullName_;
    TRavePage *firstPage_ = nullptr;
};

// A page: owns every component drawn on it. PageWidth / PageHeight 0 = the printer's form.
class TRavePage : public TRaveControl {
public:
    explicit TRavePage(TRaveComponent *owner) : TRaveControl(owner) {}
    const char *ClassName() const override { return "TRavePage"; }

    double PageWidth() const { return pageWidth_; }
    void SetPageWidth(double v) { pageWidth_ = v; }
    double PageHeight() const { return pageHeight_; }
    void SetPageHeight(double v) { pageHeight_ = v; }
    TPageOrientation Orientation() const { return orientation_; }
    void SetOrientation(TPageOrientation v) { orientation_ = v; }

    // A page fills its paper: Width/Height are the page size (0 when the form decides).
    double Width() const override { return pageWidth_; }
    void SetWidth(double v) override { pageWidth_ = v; }
    double Height() const override { return pageHeight_; }
    void SetHeight(double v) override { pageHeight_ = v; }

    TRaveReport *Report() const;   // the owner when it is a report

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    double pageWidth_ = 0, pageHeight_ = 0;
    TPageOrientation orientation_ = poDefault;
};

// A region of the page; bands are its children and print top down inside it.
class TRaveRegion : public TRaveControl {
public:
    explicit TRaveRegion(TRaveComponent *owner);
    const char *ClassName() const override { return "TRaveRegion"; }
    int Columns() const { return columns_; }
    void SetColumns(int v) { columns_ = v < 1 ? 1 : v; }

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    int columns_ = 1;
};

// Where and when a band prints.
struct TRaveBandStyle {
    TBandPrintLocs PrintLoc;
    TBandPrintOccs PrintOcc;
    bool operator==(const TRaveBandStyle &) const = default;
};

// A band: no position of its own, as wide as its region; Left and Top are 0 and their setters
// do nothing. Height is its own.
class TRaveBand : public TRaveControl {
public:
    explicit TRaveBand(TRaveComponent *owner);
    const char *ClassName() const override { return "TRaveBand"; }

    double Left() const override { return 0; }
    void SetLeft(double) override {}
    double Top() const override { return 0; }
    void SetTop(double) override {}
    // The width of the parent region; without a region parent, the width last set.
    double Width() const override;

    TRaveBandStyle &BandStyle() { return bandStyle_; }
    const TRaveBandStyle &BandStyle() const { return bandStyle_; }
    void SetBandStyle(const TRaveBandStyle &v) { bandStyle_ = v; }

    // The data band (or other band) that drives this one; nullptr: none.
    TRaveBand *ControllerBand() const { return controllerBand_; }
    void SetControllerBand(TRaveBand *band);

    // The region this band sits in, or nullptr.
    TRaveRegion *Region() const;

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

protected:
    void Notification(TRaveComponent *destroyed) override;

private:
    TRaveBandStyle bandStyle_;
    TRaveBand *controllerBand_ = nullptr;
};

// A band printed once per record of its data view.
class TRaveDataBand : public TRaveBand {
public:
    explicit TRaveDataBand(TRaveComponent *owner) : TRaveBand(owner) {}
    const char *ClassName() const override { return "TRaveDataBand"; }

    TRaveDataView *DataView() const { return dataView_; }
    void SetDataView(TRaveDataView *view);
    // Keeps a row from splitting over two pages (default true).
    bool KeepRowTogether() const { return keepRowTogether_; }
    void SetKeepRowTogether(bool v) { keepRowTogether_ = v; }

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

protected:
    void Notification(TRaveComponent *destroyed) override;

private:
    TRaveDataView *dataView_ = nullptr;
    bool keepRowTogether_ = true;
};

} // namespace quillmark::pack
