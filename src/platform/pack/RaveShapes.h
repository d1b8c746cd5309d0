#pragma once
// Lines and pictures.
#include <QImage>
#include <string>

#include "pack/RaveComponent.h"

namespace quillmark::pack {

// A line runs across its box from the top-left corner, whatever its class: a box of height 0
// gives a horizontal line, of width 0 a vertical one, any other box a diagonal.
class TRaveLine : public TRaveControl {
public:
    explicit TRaveLine(TRaveComponent *owner) : TRaveControl(owner) {}
    const char *ClassName() const override { return "TRaveLine"; }

    double LineWidth() const { return lineWidth_; }
    void SetLineWidth(double v) { lineWidth_ = v; }
    TLineWidthType LineWidthType() const { return lineWidthType_; }
    void SetLineWidthType(TLineWidthType v) { lineWidthType_ = v; }
    // The class library's pen style number 0..6; other numbers are kept and draw solid.
    TPenStyle LineStyle() const { return lineStyle_; }
    void SetLineStyle(TPenStyle v) { lineStyle_ = v; }
    void SetLineStyle(int v) { lineStyle_ = static_cast<TPenStyle>(v); }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }
    // The pen width in inches (LineWidth in its unit; a pixel is 1/72 in, never below 0).
    double PenWidthInch() const;

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    double lineWidth_ = 1.0;
    TLineWidthType lineWidthType_ = wtPixels;
    TPenStyle lineStyle_ = psSolid;
    TColor color_ = clBlack;
};

// New horizontal lines are 1 in wide, 0 high.
class TRaveHLine : public TRaveLine {
public:
    explicit TRaveHLine(TRaveComponent *owner);
    const char *ClassName() const override { return "TRaveHLine"; }
};

// New vertical lines are 0 wide, 1 in high.
class TRaveVLine : public TRaveLine {
public:
    explicit TRaveVLine(TRaveComponent *owner);
    const char *ClassName() const override { return "TRaveVLine"; }
};

// The picture of a bitmap component: any image format Qt reads.
class TRaveImage {
public:
    // Raises ERaveImageError (naming the file) when the file cannot be read as a picture;
    // the picture is then unchanged.
    void LoadFromFile(const std::string &fileName);   // GBK path
    void Clear() { image_ = QImage(); }
    bool Empty() const { return image_.isNull(); }
    const QImage &Image() const { return image_; }
    void SetImage(const QImage &image) { image_ = image; }
    int PixelWidth() const { return image_.width(); }
    int PixelHeight() const { return image_.height(); }

private:
    QImage image_;
};

// A picture stretched over its box. New bitmaps are 1 in by 1 in.
class TRaveBitmap : public TRaveControl {
public:
    explicit TRaveBitmap(TRaveComponent *owner);
    const char *ClassName() const override { return "TRaveBitmap"; }

    TRaveImage &Image() { return image_; }
    const TRaveImage &Image() const { return image_; }

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    TRaveImage image_;
};

} // namespace quillmark::pack
