/*
 * Implements the report, page, region and band classes: their links to one another and the storing
 * of their properties. WriteProperties and ReadProperty mirror each other, and a name that a class
 * does not know is passed on to its base class. Links to pages, bands and data views are handed to
 * the reader with a callback and set once the whole template is built. Each setter of such a link
 * also calls FreeNotification, and Notification clears the pointer when the target is destroyed.
 */
#include "pack/RaveReport.h"

#include "pack/RaveData.h"
#include "pack/RaveTemplate.h"

namespace quillmark::pack {

// ---- TRaveReport

TRavePage *TRaveReport::FirstPage() const
{
    // The fallback below is worked out on each call and not stored, so WriteProperties writes
    // FirstPage just for a page that was set explicitly.
    if (firstPage_ != nullptr) return firstPage_;
    for (TRaveComponent *c : Components()) {
        if (auto *page = dynamic_cast<TRavePage *>(c)) return page;
    }
    return nullptr;
}

void TRaveReport::SetFirstPage(TRavePage *page)
{
    // Tested before the assignment, so a refused page leaves the earlier choice in place.
    if (page != nullptr && page->Owner() != this)
        throw ERaveClassError("页面 \"" + page->Name() + "\" 不属于报表 \"" + Name() + "\"");
    firstPage_ = page;
    // Pairs with Notification, which resets firstPage_; without it the pointer could outlive the
    // page.
    if (page != nullptr) FreeNotification(page);
}

std::vector<TRavePage *> TRaveReport::Pages() const
{
    std::vector<TRavePage *> pages;
    for (TRaveComponent *c : Components()) {
        if (auto *page = dynamic_cast<TRavePage *>(c)) pages.push_back(page);
    }
    return pages;
}

void TRaveReport::Notification(TRaveComponent *destroyed)
{
    // Compares addresses, so news of a page that is no longer the chosen one changes nothing.
    if (destroyed == firstPage_) firstPage_ = nullptr;
}

void TRaveReport::WriteProperties(TRaveWriter &writer) const
{
    TRaveComponent::WriteProperties(writer);
    writer.Write("FullName", fullName_);
    writer.WriteRef("FirstPage", firstPage_);
}

bool TRaveReport::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "FullName") {
        fullName_ = value;
    } else if (name == "FirstPage") {
        // The report's attributes are read before its child pages exist, so the name can't be
        // looked up yet. The loader confirms that the target is a page before it runs the
        // callback, which makes the static_cast valid.
        reader.ResolveLater(this, name, TRaveReader::TRefKind::Page, value,
                            [this](TRaveComponent *c) { SetFirstPage(static_cast<TRavePage *>(c)); });
    } else {
        return TRaveComponent::ReadProperty(name, value, reader);
    }
    return true;
}

// ---- TRavePage

TRaveReport *TRavePage::Report() const { return dynamic_cast<TRaveReport *>(Owner()); }

void TRavePage::WriteProperties(TRaveWriter &writer) const
{
    // Goes past TRaveControl to the component's own properties, because a page stores its paper
    // size instead of a box. Visible therefore has to be written here.
    TRaveComponent::WriteProperties(writer);
    writer.WriteDouble("PageWidth", pageWidth_);
    writer.WriteDouble("PageHeight", pageHeight_);
    static const char *const orientations[] = {"poDefault", "poPortrait", "poLandscape"};
    // The remainder keeps the index inside the array. ReadProperty turns the position of the word
    // back into the enum value, so both lists must keep the same order.
    writer.Write("Orientation", orientations[orientation_ % 3]);
    writer.WriteBool("Visible", Visible());
}

bool TRavePage::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "PageWidth") pageWidth_ = reader.ToDouble(name, value);
    else if (name == "PageHeight") pageHeight_ = reader.ToDouble(name, value);
    else if (name == "Orientation")
        orientation_ = static_cast<TPageOrientation>(
            reader.ToEnum(name, value, {"poDefault", "poPortrait", "poLandscape"}));
    else if (name == "Left" || name == "Top" || name == "Width" || name == "Height")
        return false;   // a page has only its page size
    else return TRaveControl::ReadProperty(name, value, reader);
    return true;
}

// ---- TRaveRegion

TRaveRegion::TRaveRegion(TRaveComponent *owner) : TRaveControl(owner)
{
    // Saving leaves out values equal to those of a new object, so changing a default here also
    // changes how templates already saved will load.
    width_ = 2.0;
    height_ = 2.0;
}

void TRaveRegion::WriteProperties(TRaveWriter &writer) const
{
    TRaveControl::WriteProperties(writer);
    writer.WriteInt("Columns", columns_);
}

bool TRaveRegion::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "Columns") {
        int64_t v = reader.ToInt(name, value);
        // The range is tested on the 64-bit value, before the cast to int could cut it down.
        if (v < 1 || v > 100) reader.Fail("属性 Columns 的值 \"" + value + "\" 超出 1..100");
        columns_ = static_cast<int>(v);
        return true;
    }
    return TRaveControl::ReadProperty(name, value, reader);
}

// ---- TRaveBand

namespace {
// The position of a word is its bit number, for SetText when writing and for ToSet when reading.
// Reordering the list would change the meaning of the stored bits.
const std::initializer_list<const char *> kPrintLocWords = {
    "plBodyHeader", "plGroupHeader", "plRowHeader", "plDetail", "plRowFooter", "plGroupFooter",
    "plBodyFooter"};
const std::initializer_list<const char *> kPrintOccWords = {"poFirst", "poNewPage", "poNewColumn"};

std::string SetText(uint32_t bits, std::initializer_list<const char *> words)
{
    std::string text;
    unsigned i = 0;
    for (const char *w : words) {
        // Bits 9 (1 + 8) give "plBodyHeader,plDetail"; no bits give an empty text, which ToSet
        // reads back as an empty set.
        if (bits & (1u << i)) {
            if (!text.empty()) text += ",";
            text += w;
        }
        ++i;
    }
    return text;
}
} // namespace

TRaveBand::TRaveBand(TRaveComponent *owner) : TRaveControl(owner)
{
    height_ = 0.5;
}

TRaveRegion *TRaveBand::Region() const { return dynamic_cast<TRaveRegion *>(Parent()); }

double TRaveBand::Width() const
{
    // The region is asked on each call, so a band follows a later change of its region's width.
    // The band's own width_ is kept but has no effect while it sits in a region.
    if (TRaveRegion *region = Region()) return region->Width();
    return width_;
}

void TRaveBand::SetControllerBand(TRaveBand *band)
{
    if (band == this) throw ERaveClassError("带区 \"" + Name() + "\" 不能控制自己");
    // Reached only when the band is not its own controller; a refused call keeps the earlier one.
    controllerBand_ = band;
    if (band != nullptr) FreeNotification(band);
}

void TRaveBand::Notification(TRaveComponent *destroyed)
{
    if (destroyed == controllerBand_) controllerBand_ = nullptr;
}

void TRaveBand::WriteProperties(TRaveWriter &writer) const
{
    TRaveComponent::WriteProperties(writer);
    // Inside a region the width is the region's, so storing it here would only repeat a value that
    // loading ignores.
    if (Region() == nullptr) writer.WriteDouble("Width", width_);
    writer.WriteDouble("Height", Height());
    writer.WriteBool("Visible", Visible());
    writer.WriteInt("Anchor", Anchor());
    writer.Write("PrintLoc", SetText(bandStyle_.PrintLoc.Bits(), kPrintLocWords));
    writer.Write("PrintOcc", SetText(bandStyle_.PrintOcc.Bits(), kPrintOccWords));
    writer.WriteRef("ControllerBand", controllerBand_);
}

bool TRaveBand::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "PrintLoc") {
        bandStyle_.PrintLoc = TBandPrintLocs::FromBits(reader.ToSet(name, value, kPrintLocWords));
    } else if (name == "PrintOcc") {
        bandStyle_.PrintOcc = TBandPrintOccs::FromBits(reader.ToSet(name, value, kPrintOccWords));
    } else if (name == "ControllerBand") {
        // The controlling band may come later on the page than this one, so the name waits until
        // the page is complete.
        reader.ResolveLater(this, name, TRaveReader::TRefKind::Band, value, [this](TRaveComponent *c) {
            SetControllerBand(static_cast<TRaveBand *>(c));
        });
    } else if (name == "Left" || name == "Top") {
        return false;   // a band has no position of its own
    } else {
        return TRaveControl::ReadProperty(name, value, reader);
    }
    return true;
}

// ---- TRaveDataBand

void TRaveDataBand::SetDataView(TRaveDataView *view)
{
    dataView_ = view;
    if (view != nullptr) FreeNotification(view);
}

void TRaveDataBand::Notification(TRaveComponent *destroyed)
{
    // The base class clears the controller band; leaving out this call would let that pointer
    // dangle.
    TRaveBand::Notification(destroyed);
    if (destroyed == dataView_) dataView_ = nullptr;
}

void TRaveDataBand::WriteProperties(TRaveWriter &writer) const
{
    TRaveBand::WriteProperties(writer);
    writer.WriteRef("DataView", dataView_);
    writer.WriteBool("KeepRowTogether", keepRowTogether_);
}

bool TRaveDataBand::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "DataView") {
        // A data view may follow the reports in the template, so it is looked up after everything
        // has been read.
        reader.ResolveLater(this, name, TRaveReader::TRefKind::DataView, value,
                            [this](TRaveComponent *c) { SetDataView(static_cast<TRaveDataView *>(c)); });
    } else if (name == "KeepRowTogether") {
        keepRowTogether_ = reader.ToBool(name, value);
    } else {
        return TRaveBand::ReadProperty(name, value, reader);
    }
    return true;
}

} // namespace quillmark::pack
