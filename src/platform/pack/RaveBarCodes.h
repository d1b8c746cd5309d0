/*
 * Declares the settings that bar codes share in one base class, and derived classes that differ
 * mainly in the class name they report. The plain setters store values unchecked and trigger no
 * drawing, so the code that draws has to cope with the values and their combinations. Code 39 and
 * Code 128 each add a setting and extend the two property methods to carry it.
 */
#pragma once
// The six bar-code components. They hold the settings; the engine draws them.
#include <string>

#include "pack/RaveText.h"

namespace quillmark::pack {

// Shared settings. The value shown is the DataField expression when it is set, else Text.
// New bar codes are 2 in wide and 0.5 in high.
class TRaveBaseBarCode : public TRaveControl, public TRaveDataBinding {
public:
    // A non-null owner deletes the bar code in its own destructor; with a null owner the creator
    // has to delete it.
    explicit TRaveBaseBarCode(TRaveComponent *owner);
    // A derived class that leaves out this override would report the base class's name.
    const char *ClassName() const override { return "TRaveBaseBarCode"; }

    // Goes through the binding helper, unlike the plain setters, because the view is a separate
    // component that may be destroyed first.
    void SetDataView(TRaveDataView *view);
    const std::string &Text() const { return text_; }
    void SetText(const std::string &v) { text_ = v; }

    // Width of the narrowest bar, inches; read back as set.
    double BarWidth() const { return barWidth_; }
    void SetBarWidth(double v) { barWidth_ = v; }
    // Height of the bars, inches; 0: the box's height less the human-readable line.
    double BarHeight() const { return barHeight_; }
    void SetBarHeight(double v) { barHeight_ = v; }
    // Ratio of wide to narrow bars (codes with two widths).
    double WideFactor() const { return wideFactor_; }
    void SetWideFactor(double v) { wideFactor_ = v; }
    bool UseChecksum() const { return useChecksum_; }
    // Independent of PrintChecksum: setting either flag leaves the other as it is.
    void SetUseChecksum(bool v) { useChecksum_ = v; }
    bool PrintReadable() const { return printReadable_; }
    void SetPrintReadable(bool v) { printReadable_ = v; }
    bool PrintChecksum() const { return printChecksum_; }
    void SetPrintChecksum(bool v) { printChecksum_ = v; }
    bool PrintTop() const { return printTop_; }
    void SetPrintTop(bool v) { printTop_ = v; }
    TPrintJustify BarCodeJustify() const { return barCodeJustify_; }
    void SetBarCodeJustify(TPrintJustify v) { barCodeJustify_ = v; }
    TRaveBarCodeRotation BarCodeRotation() const { return rotation_; }
    void SetBarCodeRotation(TRaveBarCodeRotation v) { rotation_ = v; }
    // Font of the human-readable line.
    TRaveFont &Font() { return font_; }
    // The non-const overload above lets callers change the font in place, so changes do not always
    // pass through SetFont.
    const TRaveFont &Font() const { return font_; }
    void SetFont(const TRaveFont &f) { font_ = f; }

    void WriteProperties(TRaveWriter &writer) const override;
    // Returns false when neither this class nor its bases know the name.
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

protected:
    // Called from the destructor of a linked component, through the virtual call in
    // TRaveComponent.
    void Notification(TRaveComponent *destroyed) override;

private:
    std::string text_;
    // Inches: the starting box of 2 in has room for 200 widths of 0.01.
    double barWidth_ = 0.01;
    // Zero lets the bars follow the height of the box, so a box resized later needs no change
    // here.
    double barHeight_ = 0;
    // With the starting BarWidth of 0.01 in, a wide bar is 0.02 in.
    double wideFactor_ = 2.0;
    bool useChecksum_ = false;
    bool printReadable_ = true;
    bool printChecksum_ = false;
    bool printTop_ = false;
    TPrintJustify barCodeJustify_ = pjLeft;
    TRaveBarCodeRotation rotation_ = Rot0;
    TRaveFont font_;
};

// Differs from the base only in its class name and in starting without the readable line.
class TRavePostNetBarCode : public TRaveBaseBarCode {
public:
    explicit TRavePostNetBarCode(TRaveComponent *owner);
    const char *ClassName() const override { return "TRavePostNetBarCode"; }
};

// Adds no settings, so the inherited property methods cover it completely.
class TRaveI2of5BarCode : public TRaveBaseBarCode {
public:
    explicit TRaveI2of5BarCode(TRaveComponent *owner) : TRaveBaseBarCode(owner) {}
    const char *ClassName() const override { return "TRaveI2of5BarCode"; }
};

class TRaveCode39BarCode : public TRaveBaseBarCode {
public:
    explicit TRaveCode39BarCode(TRaveComponent *owner) : TRaveBaseBarCode(owner) {}
    const char *ClassName() const override { return "TRaveCode39BarCode"; }
    // Full-ASCII Code 39 (lower case and punctuation).
    bool Extended() const { return extended_; }
    void SetExtended(bool v) { extended_ = v; }
    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    // Off unless set, and written to the template in either state.
    bool extended_ = false;
};

class TRaveCode128BarCode : public TRaveBaseBarCode {
public:
    explicit TRaveCode128BarCode(TRaveComponent *owner) : TRaveBaseBarCode(owner) {}
    const char *ClassName() const override { return "TRaveCode128BarCode"; }
    TCodePage128 CodePage() const { return codePage_; }
    void SetCodePage(TCodePage128 v) { codePage_ = v; }
    // C++ does not convert an int to an enum implicitly, so this overload takes plain numbers. It
    // does not check them against the named code sets.
    void SetCodePage(int v) { codePage_ = static_cast<TCodePage128>(v); }
    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    TCodePage128 codePage_ = cpCodeA;
};

// Nothing here checks the number of digits or their kind; Text is kept as any string.
class TRaveUPCBarCode : public TRaveBaseBarCode {
public:
    explicit TRaveUPCBarCode(TRaveComponent *owner) : TRaveBaseBarCode(owner) {}
    const char *ClassName() const override { return "TRaveUPCBarCode"; }
};

// Holds the same settings as the UPC class; only the class name tells the two apart.
class TRaveEANBarCode : public TRaveBaseBarCode {
public:
    explicit TRaveEANBarCode(TRaveComponent *owner) : TRaveBaseBarCode(owner) {}
    const char *ClassName() const override { return "TRaveEANBarCode"; }
};

} // namespace quillmark::pack
