// Bar codes drawn through the engine and the renderer, decoded back from an image by zbarimg.
#include <gtest/gtest.h>

#include <functional>

#include "TestEnv.h"
#include "pack/BarCode.h"
#include "pack/Render.h"
#include "support/EngineSupport.h"

using namespace quillmark;
using namespace quillmark::pack;
using quillmark::test::LetterPaper;
using quillmark::test::ReportFixture;
using quillmark::test::RunCommand;
using quillmark::test::ScratchDir;

namespace {

// Draws bar codes on a generated page, renders the page to a PNG and has zbarimg read it back, so
// encoder, engine and renderer are checked in one pass. A table row makes its component through a
// factory, RenderBarCode places it on a band and runs the report, and the test compares what was
// decoded or drawn with the row. Where no decoder is used, the tests count the rectangles in the
// page stream or call EncodeBarCode directly.
struct Case {
    const char *name;
    std::function<TRaveBaseBarCode *(TRaveComponent *owner)> make;
    std::string data;
    std::string decoded;   // a part of what zbarimg reads
};

// Wraps an optional setup step in a factory, so that rows for different bar code classes share one
// function type. The component is created at the call, because RenderBarCode makes a new fixture,
// and so a new page, each time.
template <class T>
std::function<TRaveBaseBarCode *(TRaveComponent *)> Make(std::function<void(T *)> setup = nullptr)
{
    return [setup](TRaveComponent *owner) {
        T *code = CreateComponent<T>(owner);
        // Calling an empty std::function throws, so a row without options skips this step.
        if (setup)
            setup(code);
        return code;
    };
}

// Generates a page holding one bar code of `data` and a text after it; returns the stream's
// page count and leaves the image at `png`.
int RenderBarCode(const Case &c, const std::string &png, size_t *rects = nullptr, std::string *texts = nullptr)
{
    LetterPaper paper;
    ReportFixture f;
    auto *band = f.AddBand(2.0);
    TRaveBaseBarCode *code = c.make(f.Page);
    code->SetParent(band);
    code->SetName("Code1");
    code->SetLeft(0.5);
    code->SetTop(0.3);
    code->SetWidth(5);
    code->SetHeight(0.8);
    code->SetBarWidth(0.012);
    code->SetText(c.data);
    // The text starts at 1.5 in, below the bar code's end at 0.3 + 0.8 = 1.1 in, and shows that
    // the run went on past the bar code.
    f.AddText(band, 0.5, 1.5, "after");
    const int pages = f.Generate();
    // Stream.Rects counts pages from 0 and Joined from 1, so both read the first page.
    if (rects)
        *rects = f.Stream.Rects(0).size();
    if (texts)
        *texts = f.Joined(1);
    TRPRender render;
    render.PageStream = &f.Stream;
    QImage image = render.RenderImage(1, 300).copy(0, 0, 1900, 900);
    image.save(QString::fromStdString(png));
    return pages;
}

} // namespace

TEST(BarCodeDecode, EverySymbologyDecodesBack)
{
    // Code set A has no lower-case letters, hence "abc-12" is expected back as "ABC-12". The UPC-A
    // row expects a part only, without the leading 0 of 012345678905.
    const std::vector<Case> cases = {
        {"code128-b", Make<TRaveCode128BarCode>([](auto *c) { c->SetCodePage(cpCodeB); }), "Hello-128", "Hello-128"},
        {"code128-a", Make<TRaveCode128BarCode>([](auto *c) { c->SetCodePage(cpCodeA); }), "abc-12", "ABC-12"},
        {"code128-c", Make<TRaveCode128BarCode>([](auto *c) { c->SetCodePage(cpCodeC); }), "12345678", "12345678"},
        {"code39", Make<TRaveCode39BarCode>(), "CODE39-X", "CODE39-X"},
        {"code39-check", Make<TRaveCode39BarCode>([](auto *c) { c->SetUseChecksum(true); }), "ABC", "ABC"},
        {"i2of5", Make<TRaveI2of5BarCode>(), "123456", "123456"},
        {"upc-a", Make<TRaveUPCBarCode>(), "01234567890", "12345678905"},    // check digit 5
        {"ean-13", Make<TRaveEANBarCode>(), "590123412345", "5901234123457"}, // check digit 7
    };
    const std::string dir = ScratchDir("barcode_decode");
    for (const Case &c : cases) {
        const std::string png = dir + "/" + c.name + ".png";
        size_t rects = 0;
        ASSERT_EQ(RenderBarCode(c, png, &rects), 1) << c.name;
        // Shows that bars reached the stream, which tells a drawing failure from a decoding one.
        EXPECT_GT(rects, 10u) << c.name;
        auto out = RunCommand("zbarimg -q --raw '" + png + "'");
        EXPECT_EQ(out.exitCode, 0) << c.name;
        EXPECT_NE(out.output.find(c.decoded), std::string::npos) << c.name << ": " << out.output;
    }
}

TEST(BarCodeDecode, PostNetBarsAndCheckDigit)
{
    // zbarimg cannot read POSTNET: count the bars instead (5 a digit, the check digit, 2 frame bars).
    TBarCodeSymbol symbol;
    TBarCodeOptions o;
    o.Kind = TBarCodeKind::PostNet;
    // The digits add up to 15, so the check digit is 5, and six digits with the frame make 32
    // bars.
    ASSERT_TRUE(EncodeBarCode(o, "12345", symbol));
    EXPECT_EQ(symbol.Bars.size(), 5u * 6u + 2u);
    // Tall and short bars: two heights.
    double lo = 1e9, hi = 0;
    for (const auto &b : symbol.Bars) {
        lo = std::min(lo, b.Height);
        hi = std::max(hi, b.Height);
    }
    EXPECT_GT(hi, lo * 1.5);
    EXPECT_FALSE(EncodeBarCode(o, "12a45", symbol));
    size_t rects = 0;
    ASSERT_EQ(RenderBarCode({"postnet", Make<TRavePostNetBarCode>(), "12345", ""},
                            ScratchDir("barcode_postnet") + "/postnet.png", &rects), 1);
    EXPECT_EQ(rects, 32u);
}

TEST(BarCodeDecode, DataThatCannotBeEncodedDrawsNothingAndTheRunGoesOn)
{
    // Code set C packs digits in pairs, so an odd count fails like letters do. "ean-bad-check"
    // ends in 8 where the digits call for 7.
    const std::vector<Case> cases = {
        {"ean-letters", Make<TRaveEANBarCode>(), "12AB56789012", ""},
        {"ean-bad-check", Make<TRaveEANBarCode>(), "5901234123458", ""},
        {"upc-short", Make<TRaveUPCBarCode>(), "123", ""},
        {"code128-c-odd", Make<TRaveCode128BarCode>([](auto *c) { c->SetCodePage(cpCodeC); }), "123", ""},
        {"code128-c-letters", Make<TRaveCode128BarCode>([](auto *c) { c->SetCodePage(cpCodeC); }), "12AB", ""},
        {"code39-hash", Make<TRaveCode39BarCode>(), "A#B", ""},
        {"i2of5-letters", Make<TRaveI2of5BarCode>(), "12AB", ""},
        {"empty", Make<TRaveCode128BarCode>(), "", ""},
    };
    const std::string dir = ScratchDir("barcode_invalid");
    for (const Case &c : cases) {
        // Starts at a value other than the expected 0, so that the zero must come from the run.
        size_t rects = 99;
        std::string texts;
        ASSERT_EQ(RenderBarCode(c, dir + "/" + c.name + ".png", &rects, &texts), 1) << c.name;
        EXPECT_EQ(rects, 0u) << c.name;
        EXPECT_EQ(texts, "after") << c.name;
    }
}

TEST(BarCodeDecode, ReadableLineCarriesTheCheckDigit)
{
    TBarCodeSymbol symbol;
    TBarCodeOptions o;
    o.Kind = TBarCodeKind::EAN;
    ASSERT_TRUE(EncodeBarCode(o, "590123412345", symbol));
    EXPECT_EQ(symbol.Readable, "5901234123457");
    ASSERT_FALSE(symbol.Labels.empty());
    o.PrintReadable = false;
    // Encodes into the same symbol again, so labels left from the first call would show up here.
    ASSERT_TRUE(EncodeBarCode(o, "590123412345", symbol));
    EXPECT_TRUE(symbol.Labels.empty());
}
