/*
 * Carries bar-code settings to and from a template as named values. WriteProperties writes the
 * inherited properties before its own, while ReadProperty tries its own names and passes others
 * down to its base class, returning true once a name is taken. A new setting therefore needs a
 * line in both methods under the same spelling.
 */
#include "pack/RaveBarCodes.h"

#include "classlib/NumberText.h"
#include "pack/RaveData.h"
#include "pack/RaveTemplate.h"

namespace quillmark::pack {

namespace {
// Reading takes the word list and writing indexes the array. The position in the array is the
// enum's number, so list and array must keep the same words in the same order.
const std::initializer_list<const char *> kJustifyWords = {"pjCenter", "pjLeft", "pjRight", "pjBlock"};
const char *const kJustifyNames[] = {"pjCenter", "pjLeft", "pjRight", "pjBlock"};
const std::initializer_list<const char *> kRotationWords = {"Rot0", "Rot90", "Rot180", "Rot270"};
const char *const kRotationNames[] = {"Rot0", "Rot90", "Rot180", "Rot270"};
} // namespace

TRaveBaseBarCode::TRaveBaseBarCode(TRaveComponent *owner) : TRaveControl(owner)
{
    // These members belong to a base class, so they are assigned here and cannot go in the
    // initializer list.
    width_ = 2.0;
    height_ = 0.5;
}

void TRaveBaseBarCode::SetDataView(TRaveDataView *view) { BindDataView(this, view); }

// Runs when a component linked through FreeNotification is being destroyed, so that the binding
// can let go of a dying data view.
void TRaveBaseBarCode::Notification(TRaveComponent *destroyed) { ForgetDataView(destroyed); }

void TRaveBaseBarCode::WriteProperties(TRaveWriter &writer) const
{
    TRaveControl::WriteProperties(writer);
    WriteBinding(writer);
    writer.Write("Text", text_);
    writer.WriteDouble("BarWidth", barWidth_);
    writer.WriteDouble("BarHeight", barHeight_);
    writer.WriteDouble("WideFactor", wideFactor_);
    writer.WriteBool("UseChecksum", useChecksum_);
    writer.WriteBool("PrintReadable", printReadable_);
    writer.WriteBool("PrintChecksum", printChecksum_);
    writer.WriteBool("PrintTop", printTop_);
    // The mask keeps the index within the four names; a stored 6 would be written as entry 2,
    // pjRight.
    writer.Write("BarCodeJustify", kJustifyNames[barCodeJustify_ & 3]);
    writer.Write("BarCodeRotation", kRotationNames[rotation_ & 3]);
    writer.WriteFont("Font", font_);
}

bool TRaveBaseBarCode::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    // The data binding is a separate base class outside the TRaveControl chain, so its names have
    // to be offered to it explicitly.
    if (ReadBinding(this, name, value, reader)) return true;
    // Names are compared exactly, including case; a name that matches nothing here ends up in
    // TRaveControl.
    if (name == "Text") text_ = value;
    else if (name == "BarWidth") barWidth_ = reader.ToDouble(name, value);
    else if (name == "BarHeight") barHeight_ = reader.ToDouble(name, value);
    else if (name == "WideFactor") wideFactor_ = reader.ToDouble(name, value);
    else if (name == "UseChecksum") useChecksum_ = reader.ToBool(name, value);
    else if (name == "PrintReadable") printReadable_ = reader.ToBool(name, value);
    else if (name == "PrintChecksum") printChecksum_ = reader.ToBool(name, value);
    else if (name == "PrintTop") printTop_ = reader.ToBool(name, value);
    else if (name == "BarCodeJustify")
        barCodeJustify_ = static_cast<TPrintJustify>(reader.ToEnum(name, value, kJustifyWords));
    else if (name == "BarCodeRotation")
        rotation_ = static_cast<TRaveBarCodeRotation>(reader.ToEnum(name, value, kRotationWords));
    else if (reader.ReadFont("Font", name, value, font_)) return true;
    else return TRaveControl::ReadProperty(name, value, reader);
    return true;
}

TRavePostNetBarCode::TRavePostNetBarCode(TRaveComponent *owner) : TRaveBaseBarCode(owner)
{
    // Only a starting value: SetPrintReadable or a PrintReadable property in the template can
    // still turn it on.
    SetPrintReadable(false);   // PostNet has no human-readable line
}

void TRaveCode39BarCode::WriteProperties(TRaveWriter &writer) const
{
    TRaveBaseBarCode::WriteProperties(writer);
    writer.WriteBool("Extended", extended_);
}

bool TRaveCode39BarCode::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    // Tested before the base class sees the name, which knows nothing of this property.
    if (name == "Extended") {
        extended_ = reader.ToBool(name, value);
        return true;
    }
    return TRaveBaseBarCode::ReadProperty(name, value, reader);
}

void TRaveCode128BarCode::WriteProperties(TRaveWriter &writer) const
{
    TRaveBaseBarCode::WriteProperties(writer);
    // Written as a number, so a value that has no word can be written too.
    writer.WriteInt("CodePage", static_cast<int>(codePage_));
}

bool TRaveCode128BarCode::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    // Both forms are accepted: text that parses as an integer is read as a number, and other text
    // has to be one of the three words.
    if (name == "CodePage") {
        // Numbers outside the three code sets are kept as given.
        int64_t v = classlib::TryStrToInt(value)
                        ? reader.ToInt(name, value)
                        : reader.ToEnum(name, value, {"cpCodeA", "cpCodeB", "cpCodeC"});
        codePage_ = static_cast<TCodePage128>(v);
        return true;
    }
    return TRaveBaseBarCode::ReadProperty(name, value, reader);
}

} // namespace quillmark::pack
