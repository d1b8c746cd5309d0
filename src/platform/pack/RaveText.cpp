/*
 * Implements the text controls of a report: how their properties are written to and read from a
 * template, how their references to data views and bands stay valid, and how a calculated value
 * becomes text. Saving runs from base to derived class, each adding its own attributes. Loading
 * runs the other way: a class tries its own names first and passes the rest to its base.
 * References arrive as names and are filled in later through ResolveLater, so a pointer can still
 * be null after ReadProperty has returned true.
 */
#include "pack/RaveText.h"

#include "classlib/Errors.h"
#include "classlib/NumberText.h"
#include "pack/DisplayFormat.h"
#include "pack/RaveData.h"
#include "pack/RaveReport.h"
#include "pack/RaveTemplate.h"

namespace quillmark::pack {

namespace {
// The position of a word is the number stored in the enum, for reading and writing alike. "ctMin"
// is found at index 2, stored as 2 and written back as kCalcNames[2]. Keep each Words list and its
// Names array in the same order, and both in step with the enum.
const std::initializer_list<const char *> kJustifyWords = {"pjCenter", "pjLeft", "pjRight", "pjBlock"};
const char *const kJustifyNames[] = {"pjCenter", "pjLeft", "pjRight", "pjBlock"};
const std::initializer_list<const char *> kCalcWords = {"ctCount", "ctSum", "ctMin", "ctMax", "ctAverage"};
const char *const kCalcNames[] = {"ctCount", "ctSum", "ctMin", "ctMax", "ctAverage"};
const std::initializer_list<const char *> kDisplayWords = {"dtNumericFormat", "dtDateTimeFormat"};
const char *const kDisplayNames[] = {"dtNumericFormat", "dtDateTimeFormat"};
} // namespace

// ---- TRaveDataBinding

void TRaveDataBinding::BindDataView(TRaveComponent *self, TRaveDataView *view)
{
    dataView_ = view;
    // Registers `self` for word of the view's destruction; its Notification then calls
    // ForgetDataView. Without this dataView_ would dangle once the view is gone. A null view just
    // clears the binding.
    if (view != nullptr) self->FreeNotification(view);
}

void TRaveDataBinding::ForgetDataView(const TRaveComponent *destroyed)
{
    // Compares addresses only, so word of some other component's destruction leaves the binding
    // alone.
    if (destroyed == dataView_) dataView_ = nullptr;
}

void TRaveDataBinding::WriteBinding(TRaveWriter &writer) const
{
    writer.WriteRef("DataView", dataView_);
    writer.Write("DataField", dataField_);
}

bool TRaveDataBinding::ReadBinding(TRaveComponent *self, std::string_view name,
                                   const std::string &value, TRaveReader &reader)
{
    // The view may stand later in the file than this control, so only its name is handed over
    // here. The callback captures `this` and `self`, which must both live until references are
    // resolved. The cast relies on the reader accepting nothing but a data view for this kind.
    if (name == "DataView")
        reader.ResolveLater(self, name, TRaveReader::TRefKind::DataView, value,
                            [this, self](TRaveComponent *c) {
                                BindDataView(self, static_cast<TRaveDataView *>(c));
                            });
    else if (name == "DataField") dataField_ = value;
    else return false;
    return true;
}

// ---- TRaveFontControl

void TRaveFontControl::WriteProperties(TRaveWriter &writer) const
{
    TRaveControl::WriteProperties(writer);
    writer.WriteFont("Font", font_);
    // The mask keeps the index inside the four names; it works because four is a power of two. A
    // fifth word would need a different bound.
    writer.Write("FontJustify", kJustifyNames[fontJustify_ & 3]);
}

bool TRaveFontControl::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "FontJustify") {
        fontJustify_ = static_cast<TPrintJustify>(reader.ToEnum(name, value, kJustifyWords));
        return true;
    }
    // ReadFont returns false for a name that isn't a font attribute, which lets the name go on to
    // TRaveControl.
    if (reader.ReadFont("Font", name, value, font_)) return true;
    return TRaveControl::ReadProperty(name, value, reader);
}

// ---- TRaveText

TRaveText::TRaveText(TRaveComponent *owner) : TRaveFontControl(owner)
{
    width_ = 1.0;
}

double TRaveText::Height() const
{
    // Until a height is set it is worked out on each call, so a later font change alters it too.
    return heightSet_ ? height_ : Font().LineHeightInch();
}

void TRaveText::SetHeight(double v)
{
    height_ = v;
    heightSet_ = true;
}

void TRaveText::WriteProperties(TRaveWriter &writer) const
{
    // Starts from TRaveComponent, skipping the writers of TRaveControl and TRaveFontControl, so
    // that Height can be left out when it was never set. A property added to either of those
    // writers must be added here as well. Reading still goes through the whole chain.
    TRaveComponent::WriteProperties(writer);
    writer.WriteDouble("Left", Left());
    writer.WriteDouble("Top", Top());
    writer.WriteDouble("Width", Width());
    // Writing the font's line height here would turn a computed height into a stored one in the
    // template.
    if (heightSet_) writer.WriteDouble("Height", height_);
    writer.WriteBool("Visible", Visible());
    writer.WriteInt("Anchor", Anchor());
    writer.WriteFont("Font", Font());
    writer.Write("FontJustify", kJustifyNames[FontJustify() & 3]);
    writer.Write("Text", text_);
    writer.WriteBool("Truncate", truncate_);
}

bool TRaveText::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "Text") text_ = value;
    else if (name == "Truncate") truncate_ = reader.ToBool(name, value);
    else return TRaveFontControl::ReadProperty(name, value, reader);
    return true;
}

// ---- TRaveDataText

void TRaveDataText::SetDataView(TRaveDataView *view) { BindDataView(this, view); }

void TRaveDataText::Notification(TRaveComponent *destroyed) { ForgetDataView(destroyed); }

void TRaveDataText::WriteProperties(TRaveWriter &writer) const
{
    TRaveText::WriteProperties(writer);
    WriteBinding(writer);
}

bool TRaveDataText::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    // The binding is asked first; TRaveText sees the property only when ReadBinding returns false.
    return ReadBinding(this, name, value, reader) || TRaveText::ReadProperty(name, value, reader);
}

// ---- TRaveCalcText

void TRaveCalcText::SetController(TRaveBand *band)
{
    controller_ = band;
    // As with the data view, the band's destruction is reported to Notification, which clears the
    // pointer.
    if (band != nullptr) FreeNotification(band);
}

void TRaveCalcText::Notification(TRaveComponent *destroyed)
{
    // The base clears the data view and this class the controller, so both references are covered.
    TRaveDataText::Notification(destroyed);
    if (destroyed == controller_) controller_ = nullptr;
}

std::string TRaveCalcText::FormatValue(double value) const
{
    if (displayType_ == dtDateTimeFormat) {
        try {
            return FormatDateTime(displayFormat_, value);
        } catch (const classlib::EClassLibError &) {
            // Only the date branch has a fallback; an error raised by FormatFloat below reaches
            // the caller.
            return classlib::FloatToStr(value);   // not a date the class library knows
        }
    }
    return FormatFloat(displayFormat_, value);
}

void TRaveCalcText::WriteProperties(TRaveWriter &writer) const
{
    TRaveDataText::WriteProperties(writer);
    writer.WriteRef("Controller", controller_);
    // Five names, so the index is bounded by remainder rather than by a mask.
    writer.Write("CalcType", kCalcNames[calcType_ % 5]);
    writer.Write("DisplayFormat", displayFormat_);
    writer.Write("DisplayType", kDisplayNames[displayType_ & 1]);
    writer.WriteBool("RunningTotal", runningTotal_);
    writer.WriteBool("CountBlanks", countBlanks_);
    writer.WriteBool("CountNulls", countNulls_);
}

bool TRaveCalcText::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    // Asking for the Band kind is what makes the cast to TRaveBand valid. SetController is used
    // instead of a plain assignment so that the destruction notice is registered too.
    if (name == "Controller")
        reader.ResolveLater(this, name, TRaveReader::TRefKind::Band, value,
                            [this](TRaveComponent *c) { SetController(static_cast<TRaveBand *>(c)); });
    else if (name == "CalcType")
        calcType_ = static_cast<TRaveCalcType>(reader.ToEnum(name, value, kCalcWords));
    else if (name == "DisplayFormat") displayFormat_ = value;
    else if (name == "DisplayType")
        displayType_ = static_cast<TRaveDisplayType>(reader.ToEnum(name, value, kDisplayWords));
    else if (name == "RunningTotal") runningTotal_ = reader.ToBool(name, value);
    else if (name == "CountBlanks") countBlanks_ = reader.ToBool(name, value);
    else if (name == "CountNulls") countNulls_ = reader.ToBool(name, value);
    else return TRaveDataText::ReadProperty(name, value, reader);
    return true;
}

// ---- TRaveMemoBase

TRaveMemoBase::TRaveMemoBase(TRaveComponent *owner) : TRaveFontControl(owner)
{
    width_ = 2.0;
    height_ = 2.0;
}

void TRaveMemoBase::WriteProperties(TRaveWriter &writer) const
{
    // Unlike TRaveText, a memo uses the full base writer, as its height is a plain stored value.
    TRaveFontControl::WriteProperties(writer);
    writer.Write("Text", text_);
    writer.WriteBool("Truncate", truncate_);
    writer.WriteBool("ExpandParent", expandParent_);
}

bool TRaveMemoBase::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "Text") text_ = value;
    else if (name == "Truncate") truncate_ = reader.ToBool(name, value);
    else if (name == "ExpandParent") expandParent_ = reader.ToBool(name, value);
    else return TRaveFontControl::ReadProperty(name, value, reader);
    return true;
}

// ---- TRaveDataMemoBase

void TRaveDataMemoBase::SetDataView(TRaveDataView *view) { BindDataView(this, view); }

void TRaveDataMemoBase::Notification(TRaveComponent *destroyed) { ForgetDataView(destroyed); }

void TRaveDataMemoBase::WriteProperties(TRaveWriter &writer) const
{
    TRaveMemoBase::WriteProperties(writer);
    WriteBinding(writer);
}

bool TRaveDataMemoBase::ReadProperty(std::string_view name, const std::string &value,
                                     TRaveReader &reader)
{
    // "DataView" and "DataField" are taken by the binding; other names go on to the memo, then to
    // the font control.
    return ReadBinding(this, name, value, reader) ||
           TRaveMemoBase::ReadProperty(name, value, reader);
}

} // namespace quillmark::pack
