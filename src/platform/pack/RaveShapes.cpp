/*
 * Implements lines and bitmaps: default sizes, pen width, picture decoding and the storing of
 * their properties. A line keeps its width in the unit it was given and converts it to inches on
 * request. A picture comes either from a file or from the Image attribute, and both ways end in
 * the same QImage. In a template the picture travels as base64 text of a PNG, whatever format it
 * was loaded from.
 */
#include "pack/RaveShapes.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include "classlib/FileUtils.h"
#include "classlib/Gbk.h"
#include "classlib/NumberText.h"
#include "pack/RaveTemplate.h"

namespace quillmark::pack {

namespace {
// The same words in the same order as the array below: this list turns a word into a number on
// reading, the array turns the number into a word on writing.
const std::initializer_list<const char *> kWidthTypeWords = {"wtPixels", "wtPoints", "wtInches",
                                                              "wtMillimeters"};
const char *const kWidthTypeNames[] = {"wtPixels", "wtPoints", "wtInches", "wtMillimeters"};
const char *const kPenStyleNames[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot",
                                      "psClear", "psInsideFrame"};
} // namespace

double TRaveLine::PenWidthInch() const
{
    // A negative width counts as 0 here, while LineWidth itself keeps the value for saving.
    double w = lineWidth_ < 0 ? 0 : lineWidth_;
    switch (lineWidthType_) {
    case wtPixels: return w / 72.0;
    case wtPoints: return w / 72.0;
    case wtInches: return w;
    // A width of 1 mm gives about 0.0394 in, and 2 points give about 0.0278 in.
    case wtMillimeters: return w / 25.4;
    }
    // Reached when the unit is none of the four values, which is then measured as points.
    return w / 72.0;
}

void TRaveLine::WriteProperties(TRaveWriter &writer) const
{
    TRaveControl::WriteProperties(writer);
    writer.WriteDouble("LineWidth", lineWidth_);
    writer.Write("LineWidthType", kWidthTypeNames[lineWidthType_ & 3]);
    // A style past the named ones has no word and is written as a number, which ReadProperty
    // accepts as well.
    if (lineStyle_ <= psInsideFrame) writer.Write("LineStyle", kPenStyleNames[lineStyle_]);
    else writer.WriteInt("LineStyle", static_cast<int>(lineStyle_));
    writer.WriteInt("Color", static_cast<int64_t>(color_));
}

bool TRaveLine::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "LineWidth") lineWidth_ = reader.ToDouble(name, value);
    else if (name == "LineWidthType")
        lineWidthType_ = static_cast<TLineWidthType>(reader.ToEnum(name, value, kWidthTypeWords));
    else if (name == "LineStyle") {
        // Numbers beyond the seven pen styles are kept as given (they draw solid).
        int64_t v = classlib::TryStrToInt(value)
                        ? reader.ToInt(name, value)
                        : reader.ToEnum(name, value, {"psSolid", "psDash", "psDot", "psDashDot",
                                                      "psDashDotDot", "psClear", "psInsideFrame"});
        // "psDot" arrives here as 2 and "9" as 9; "300" is refused before the cast to the enum.
        if (v < 0 || v > 255) reader.Fail("属性 LineStyle 的值 \"" + value + "\" 超出 0..255");
        lineStyle_ = static_cast<TPenStyle>(v);
    }
    else if (name == "Color") color_ = reader.ToColor(name, value);
    else return TRaveControl::ReadProperty(name, value, reader);
    return true;
}

TRaveHLine::TRaveHLine(TRaveComponent *owner) : TRaveLine(owner)
{
    // Together with a height of 0 this makes the box a horizontal line. Saving omits values equal
    // to these defaults, so changing them alters templates that rely on them.
    width_ = 1.0;
}

TRaveVLine::TRaveVLine(TRaveComponent *owner) : TRaveLine(owner)
{
    height_ = 1.0;
}

void TRaveImage::LoadFromFile(const std::string &fileName)
{
    // Decoded from the bytes read here, so Qt never opens the path itself.
    std::string bytes, error;
    if (!classlib::ReadRegularFile(fileName, classlib::MaxPictureFileSize, bytes, error))
        throw ERaveImageError("无法读取图片文件 \"" + fileName + "\"：" + error);
    // The array points into `bytes` without copying, so `bytes` must stay alive and unchanged
    // until decoding is done.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // As a reader of the path does: the content decides the format, and the name's extension
    // serves formats that the content does not tell (a Targa file, say).
    QString reason;
    // Each attempt opens its own buffer and so starts at the first byte again. If both attempts
    // fail, the message kept is that of the first one, which judged the content.
    auto decode = [&](const QByteArray &format) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        // Turns or mirrors the picture as its metadata asks, so PixelWidth and PixelHeight
        // describe the upright picture.
        reader.setAutoTransform(true);
        QImage decoded = reader.read();
        if (decoded.isNull() && reason.isEmpty())
            reason = reader.errorString();
        return decoded;
    };
    QImage image = decode(QByteArray());
    const std::string ext = classlib::ExtractFileExt(fileName);
    // The extension comes with its dot: ".TGA" is tried as "tga". A name with no extension, or
    // with a bare dot, gets no second attempt.
    if (image.isNull() && ext.size() > 1)
        image = decode(classlib::toQString(ext.substr(1)).toLower().toLatin1());
    if (image.isNull())
        throw ERaveImageError("无法读取图片文件 \"" + fileName + "\"：" + classlib::fromQString(reason));
    image_ = std::move(image);
}

TRaveBitmap::TRaveBitmap(TRaveComponent *owner) : TRaveControl(owner)
{
    width_ = 1.0;
    height_ = 1.0;
}

void TRaveBitmap::WriteProperties(TRaveWriter &writer) const
{
    TRaveControl::WriteProperties(writer);
    // An empty picture writes no attribute, which loads as a new bitmap without a picture.
    if (!image_.Empty()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image_.Image().save(&buffer, "PNG");
        writer.Write("Image", bytes.toBase64().toStdString());
    }
}

bool TRaveBitmap::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "Image") {
        // With this option malformed text gives an empty array; otherwise Qt would skip the bad
        // characters and decode the rest.
        QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(value),
                                                  QByteArray::AbortOnBase64DecodingErrors);
        QImage image;
        // An empty value is allowed and clears the picture; text that doesn't decode to a readable
        // image is an error.
        if (!value.empty() && (bytes.isEmpty() || !image.loadFromData(bytes)))
            reader.Fail("属性 Image 不是 base64 编码的图片");
        image_.SetImage(image);
        return true;
    }
    return TRaveControl::ReadProperty(name, value, reader);
}

} // namespace quillmark::pack
