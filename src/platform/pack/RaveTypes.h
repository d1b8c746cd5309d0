#pragma once
// Small value types of the report pack: justification, calculation kinds, band print settings,
// line pens, bar-code settings, colours and the set template used for them.
#include <cstdint>
#include <initializer_list>

namespace quillmark::pack {

// A set of enumeration values (at most 32), like the class library's "set of".
template <class E>
class TRaveSet {
public:
    constexpr TRaveSet() = default;
    constexpr TRaveSet(std::initializer_list<E> values)
    {
        for (E v : values) bits_ |= Bit(v);
    }
    static constexpr TRaveSet FromBits(uint32_t bits) { TRaveSet s; s.bits_ = bits; return s; }
    constexpr uint32_t Bits() const { return bits_; }
    constexpr bool Contains(E v) const { return (bits_ & Bit(v)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TRaveSet &Include(E v) { bits_ |= Bit(v); return *this; }
    constexpr TRaveSet &Exclude(E v) { bits_ &= ~Bit(v); return *this; }
    constexpr bool operator==(const TRaveSet &) const = default;

private:
    static constexpr uint32_t Bit(E v) { return 1u << static_cast<unsigned>(v); }
    uint32_t bits_ = 0;
};

// Colour as the class library holds it: 0x00BBGGRR.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

enum TPrintJustify : uint8_t { pjCenter, pjLeft, pjRight, pjBlock };

enum TRaveCalcType : uint8_t { ctCount, ctSum, ctMin, ctMax, ctAverage };

enum TRaveDisplayType : uint8_t { dtNumericFormat, dtDateTimeFormat };

// Where a band prints (its BandStyle.PrintLoc) and when (PrintOcc).
enum TBandPrintLoc : uint8_t {
    plBodyHeader, plGroupHeader, plRowHeader, plDetail, plRowFooter, plGroupFooter, plBodyFooter
};
enum TBandPrintOcc : uint8_t { poFirst, poNewPage, poNewColumn };
using TBandPrintLocs = TRaveSet<TBandPrintLoc>;
using TBandPrintOccs = TRaveSet<TBandPrintOcc>;

// Unit of a line's LineWidth.
enum TLineWidthType : uint8_t { wtPixels, wtPoints, wtInches, wtMillimeters };

// The class library's pen styles, by number.
enum TPenStyle : uint8_t {
    psSolid = 0, psDash = 1, psDot = 2, psDashDot = 3, psDashDotDot = 4, psClear = 5,
    psInsideFrame = 6
};

enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

// Code set of a Code 128 bar code. Values outside 0..2 are kept as given.
enum TCodePage128 : int32_t { cpCodeA = 0, cpCodeB = 1, cpCodeC = 2 };

enum TRaveBarCodeRotation : uint8_t { Rot0, Rot90, Rot180, Rot270 };

enum TPageOrientation : uint8_t { poDefault, poPortrait, poLandscape };

// Anchor byte of a control: high four bits say how it follows a change of its parent's height,
// low four bits the same for the width.
// Codes: 0 keep top/left; 1 keep the distance to the bottom/right; 2 stay centred;
// 3 stretch (size changes by the parent's change); 4 resize (size scales with the parent);
// 5 spread (top/left rescaled: new = old * (newParent - size) / (oldParent - size)).
enum TRaveAnchorCode : uint8_t {
    acKeep = 0, acFar = 1, acCenter = 2, acStretch = 3, acResize = 4, acSpread = 5
};
using TRaveAnchor = uint8_t;
constexpr TRaveAnchor MakeAnchor(TRaveAnchorCode vertical, TRaveAnchorCode horizontal)
{
    return static_cast<TRaveAnchor>((vertical << 4) | horizontal);
}
constexpr TRaveAnchorCode AnchorVertical(TRaveAnchor a) { return TRaveAnchorCode(a >> 4); }
constexpr TRaveAnchorCode AnchorHorizontal(TRaveAnchor a) { return TRaveAnchorCode(a & 0x0F); }

} // namespace quillmark::pack
