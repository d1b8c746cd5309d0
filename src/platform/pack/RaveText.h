#pragma once
// Texts, data texts, calculated texts and memos.
//
// The engine treats every memo through TRaveMemoBase / TRaveDataMemoBase, so classes of other
// libraries that derive from them (with the same properties and behaviour) print the same way
// while exact-class tests still tell them apart from the pack's TRaveMemo / TRaveDataMemo.
#include <string>

#include "pack/RaveComponent.h"
#include "pack/RaveFont.h"

namespace quillmark::pack {

class TRaveDataView;
class TRaveBand;

// A control that writes text in a font.
class TRaveFontControl : public TRaveControl {
public:
    explicit TRaveFontControl(TRaveComponent *owner) : TRaveControl(owner) {}

    TRaveFont &Font() { return font_; }
    const TRaveFont &Font() const { return font_; }
    void SetFont(const TRaveFont &font) { font_ = font; }
    TPrintJustify FontJustify() const { return fontJustify_; }
    void SetFontJustify(TPrintJustify v) { fontJustify_ = v; }

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    TRaveFont font_;
    TPrintJustify fontJustify_ = pjLeft;
};

// The data-binding part shared by data texts, data memos and bar codes.
class TRaveDataBinding {
public:
    virtual ~TRaveDataBinding() = default;
    TRaveDataView *DataView() const { return dataView_; }
    const std::string &DataField() const { return dataField_; }   // an expression (RaveExpression.h)
    void SetDataField(const std::string &v) { dataField_ = v; }
protected:
    // The holder's part of SetDataView, Notification, WriteProperties and ReadProperty;
    // `self` is the component that holds the binding.
    void BindDataView(TRaveComponent *self, TRaveDataView *view);
    void ForgetDataView(const TRaveComponent *destroyed);
    void WriteBinding(TRaveWriter &writer) const;
    // Reads "DataView" or "DataField"; false for any other property.
    bool ReadBinding(TRaveComponent *self, std::string_view name, const std::string &value,
                     TRaveReader &reader);

    TRaveDataView *dataView_ = nullptr;
    std::string dataField_;
};

// One line of text. Its height follows its font (the font's line height) unless set.
class TRaveText : public TRaveFontControl {
public:
    explicit TRaveText(TRaveComponent *owner);
    const char *ClassName() const override { return "TRaveText"; }

    const std::string &Text() const { return text_; }
    void SetText(const std::string &v) { text_ = v; }
    bool Truncate() const { return truncate_; }
    void SetTruncate(bool v) { truncate_ = v; }

    // The height set, or the font's line height when none was set.
    double Height() const override;
    void SetHeight(double v) override;
    bool HeightSet() const { return heightSet_; }

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    std::string text_;
    bool truncate_ = false;
    bool heightSet_ = false;
};

// A text whose value comes from its DataField expression.
class TRaveDataText : public TRaveText, public TRaveDataBinding {
public:
    explicit TRaveDataText(TRaveComponent *owner) : TRaveText(owner) {}
    const char *ClassName() const override { return "TRaveDataText"; }

    void SetDataView(TRaveDataView *view);

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

protected:
    void Notification(TRaveComponent *destroyed) override;
};

// A text that shows a figure calculated over the records of its Controller band:
// the count, sum, minimum, maximum or average of its DataField.
class TRaveCalcText : public TRaveDataText {
public:
    explicit TRaveCalcText(TRaveComponent *owner) : TRaveDataText(owner) {}
    const char *ClassName() const override { return "TRaveCalcText"; }

    TRaveBand *Controller() const { return controller_; }
    void SetController(TRaveBand *band);
    TRaveCalcType CalcType() const { return calcType_; }
    void SetCalcType(TRaveCalcType v) { calcType_ = v; }
    const std::string &DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const std::string &v) { displayFormat_ = v; }
    TRaveDisplayType DisplayType() const { return displayType_; }
    void SetDisplayType(TRaveDisplayType v) { displayType_ = v; }
    bool RunningTotal() const { return runningTotal_; }
    void SetRunningTotal(bool v) { runningTotal_ = v; }
    bool CountBlanks() const { return countBlanks_; }
    void SetCountBlanks(bool v) { countBlanks_ = v; }
    bool CountNulls() const { return countNulls_; }
    void SetCountNulls(bool v) { countNulls_ = v; }

    // The shown text of a calculated value: DisplayFormat through FormatFloat (numbers) or
    // FormatDateTime (dtDateTimeFormat); an empty format gives the default text, and a value
    // outside the date range shows as a number.
    std::string FormatValue(double value) const;

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

protected:
    void Notification(TRaveComponent *destroyed) override;

private:
    TRaveBand *controller_ = nullptr;
    TRaveCalcType calcType_ = ctSum;
    std::string displayFormat_;
    TRaveDisplayType displayType_ = dtNumericFormat;
    bool runningTotal_ = false;
    bool countBlanks_ = true;
    bool countNulls_ = false;
};

// Properties and behaviour of a memo (wrapping text). New memos are 2 in wide and 2 in high.
class TRaveMemoBase : public TRaveFontControl {
public:
    explicit TRaveMemoBase(TRaveComponent *owner);
    const char *ClassName() const override { return "TRaveMemo"; }

    const std::string &Text() const { return text_; }
    void SetText(const std::string &v) { text_ = v; }
    bool Truncate() const { return truncate_; }
    void SetTruncate(bool v) { truncate_ = v; }
    // A memo whose text needs more room makes its parent band taller (default true).
    bool ExpandParent() const { return expandParent_; }
    void SetExpandParent(bool v) { expandParent_ = v; }

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    std::string text_;
    bool truncate_ = false;
    bool expandParent_ = true;
};

// The pack's memo.
class TRaveMemo : public TRaveMemoBase {
public:
    explicit TRaveMemo(TRaveComponent *owner) : TRaveMemoBase(owner) {}
};

// A memo whose text comes from its DataField expression.
class TRaveDataMemoBase : public TRaveMemoBase, public TRaveDataBinding {
public:
    explicit TRaveDataMemoBase(TRaveComponent *owner) : TRaveMemoBase(owner) {}
    const char *ClassName() const override { return "TRaveDataMemo"; }

    void SetDataView(TRaveDataView *view);

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

protected:
    void Notification(TRaveComponent *destroyed) override;
};

// The pack's data memo.
class TRaveDataMemo : public TRaveDataMemoBase {
public:
    explicit TRaveDataMemo(TRaveComponent *owner) : TRaveDataMemoBase(owner) {}
};

} // namespace quillmark::pack
