// The positioned report's layout, read back from the built component tree. No printer is
// installed here, so the region stands at the page's corner.
#include <gtest/gtest.h>

#include "fixtures/position/PositionFixture.h"

using namespace quillmark;
using namespace quillmark::test::position;
using quillmark::test::list::CheckComponents;
using quillmark::test::list::KindOf;

namespace {

// The message a failed build leaves in Msg. Both failure tests compare it as a whole, so a new
// wording has to be entered here too.
const std::string kInitError = "初始化报表过程中出错！";

// One item of each plain kind, in the order the names are handed out.
const char *kShippingItems =
    "<Item Type=\"RvText\" X=\"10\" Y=\"12\" Width=\"60\" Height=\"20\" Align=\"Center\""
    " Font=\"Font:Courier New;Size:14;Style:Bold\" IsTrunc=\"1\">SHIP TO</Item>"
    "<Item Type=\"RvText\" IsMemo=\"1\" X=\"10\" Y=\"20\" Width=\"80\" Height=\"20\">Line one line two</Item>"
    "<Item Type=\"RvParam\" X=\"100\" Y=\"12\" Width=\"50\" Align=\"right\">'No. '+Param.order</Item>"
    "<Item Type=\"RvParam\" IsMemo=\"1\" X=\"100\" Y=\"30\" Width=\"90\">Param.address</Item>"
    "<Item Type=\"RaveBitmap\" X=\"150\" Y=\"5\" Width=\"30\" Height=\"15\"/>"
    "<Item Type=\"RaveBitmap\" BitName=\"Logo\" X=\"5\" Y=\"5\" Width=\"25\"/>"
    "<Item Type=\"RvLine\" X=\"10\" Y=\"60\" Width=\"190\" LineWidth=\"2\" LineStyle=\"1\"/>"
    "<Item Type=\"Code128BarCode\" X=\"10\" Y=\"70\" Width=\"40\" Height=\"15\" BarWidth=\"0.02\">Param.order</Item>";

} // namespace

// The checks read the built components by name, and the numbers in those names follow creation
// order. An item inserted into kShippingItems therefore shifts the names of the numbered items
// after it.
TEST(PositionLayout, A4PageWithItsUserPaperAndItemsInCreationOrder)
{
    Build b;
    b.Report->PrintConfig.Paper = "A4";
    ASSERT_TRUE(b.Position(A4Page(kShippingItems))) << b.Msg;
    EXPECT_EQ(b.Msg, "");
    report::TRvReport &r = *b.Report;

    // Printable sizes are in inches, paper sizes in millimetres: 210 / 25.4 = 8.2677 and 297 /
    // 25.4 = 11.6929. Because the page gives both sizes, they replace the A4 set above as a custom
    // paper.
    EXPECT_NEAR(r.PrintableWidth, 8.2677, 1e-4);
    EXPECT_NEAR(r.PrintableHeight, 11.6929, 1e-4);
    EXPECT_EQ(r.PrintConfig.Paper, "custom");
    EXPECT_DOUBLE_EQ(r.PrintConfig.PaperWidth, 210);
    EXPECT_DOUBLE_EQ(r.PrintConfig.PaperLength, 297);
    EXPECT_DOUBLE_EQ(r.FitScale, 100);
    EXPECT_DOUBLE_EQ(report::LeftMargin, 0);
    EXPECT_DOUBLE_EQ(report::TopMargin, 0);
    // The items stand straight on PositionBand2, without data view or data band, even the RvParam
    // ones.
    EXPECT_EQ(r.DataView, nullptr);
    EXPECT_EQ(r.DataBand, nullptr);

    pack::TRavePage *page = b.Page();
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->PageWidth(), 210 / 25.4);
    EXPECT_DOUBLE_EQ(page->PageHeight(), 297 / 25.4);
    ASSERT_NE(r.Region, nullptr);
    EXPECT_EQ(r.Region->Name(), "Region1");

    // One counter runs over region, band and items, whatever their kind. Logo takes its name from
    // BitName and uses no number, so Bitmap7 is followed by RvLine8.
    EXPECT_EQ(b.Names(),
              (std::vector<std::string>{"Region1", "PositionBand2", "Text3", "RvMemo4",
                                        "DataText5", "DataMemo6", "Bitmap7", "Logo", "RvLine8",
                                        "CODE128BARCODE9"}));
    // A row holds name, class, parent, top, left, width and height, so Y comes before X: the item
    // at X 10, Y 12 reads In(12), In(10). Without a Height, DataMemo6 gets 2 in and Logo 1 in. Any
    // leaves the height of plain texts open.
    CheckComponents(b, {
        {"Region1", "TRaveRegion", "Page1", 0, 0, In(210), In(297)},
        {"PositionBand2", "TRaveBand", "Region1", 0, 0, In(210), In(297)},
        {"Text3", "TRaveText", "PositionBand2", In(12), In(10), In(60), Any},
        {"RvMemo4", "RvMemo", "PositionBand2", In(20), In(10), In(80), In(20)},
        {"DataText5", "TRaveDataText", "PositionBand2", In(12), In(100), In(50), Any},
        {"DataMemo6", "RvDataMemo", "PositionBand2", In(30), In(100), In(90), 2.0},
        {"Bitmap7", "TRaveBitmap", "PositionBand2", In(5), In(150), In(30), In(15)},
        {"Logo", "TRaveBitmap", "PositionBand2", In(5), In(5), In(25), 1.0},
        {"RvLine8", "TRaveHLine", "PositionBand2", In(60), In(10), In(190), 0},
        {"CODE128BARCODE9", "TRaveCode128BarCode", "PositionBand2", In(70), In(10), In(40), In(15)},
    });

    auto *text = b.Get<pack::TRaveText>("Text3");
    EXPECT_EQ(text->Text(), "SHIP TO");
    EXPECT_EQ(text->FontJustify(), pack::pjCenter);
    EXPECT_TRUE(text->Truncate());
    EXPECT_EQ(text->Font().Name(), "Courier New");
    EXPECT_EQ(text->Font().Size(), 14);
    EXPECT_EQ(text->Font().Style(), pack::fsBold);
    // A plain text takes no height: it follows its font.
    EXPECT_FALSE(text->HeightSet());

    // This memo has no Font, Align or IsTrunc, so the values below are the defaults.
    auto *memo = b.Get<report::TRaveMemo>("RvMemo4");
    EXPECT_EQ(memo->Text(), "Line one line two");
    EXPECT_FALSE(memo->Truncate());
    EXPECT_EQ(memo->FontJustify(), pack::pjLeft);
    EXPECT_EQ(memo->Font().Name(), "Arial");
    EXPECT_EQ(memo->Font().Size(), 10);

    auto *dataText = b.Get<pack::TRaveDataText>("DataText5");
    // The literal 'No. ' moves into a project parameter, which the expression then names. The
    // blank at its end is gone from the stored value.
    EXPECT_EQ(dataText->DataField(), "Param.MyParamPm89881 + Param.order");
    EXPECT_EQ(r.Project->GetParam("MyParamPm89881"), "No.");
    EXPECT_EQ(dataText->FontJustify(), pack::pjRight);
    EXPECT_EQ(dataText->DataView(), nullptr);

    auto *dataMemo = b.Get<report::TRaveDataMemo>("DataMemo6");
    EXPECT_EQ(dataMemo->DataField(), "Param.address");

    auto *line = b.Get<pack::TRaveHLine>("RvLine8");
    // LineStyle is a number that selects the pen style, here 1 for psDash. The line width counts
    // in pixels, unlike the item's position and length in millimetres.
    EXPECT_DOUBLE_EQ(line->LineWidth(), 2);
    EXPECT_EQ(line->LineStyle(), pack::psDash);
    EXPECT_EQ(line->LineWidthType(), pack::wtPixels);

    auto *code = b.Get<pack::TRaveCode128BarCode>("CODE128BARCODE9");
    // A bar code's element text becomes the expression in DataField, as with RvParam, and its own
    // Text stays empty.
    EXPECT_EQ(code->DataField(), "Param.order");
    EXPECT_EQ(code->Text(), "");
    EXPECT_DOUBLE_EQ(code->BarWidth(), 0.02);
    EXPECT_EQ(code->CodePage(), pack::cpCodeA);
    EXPECT_EQ(code->BarCodeRotation(), pack::Rot0);
}

// A custom paper needs both sizes. One alone, or a Width of 0 beside a Height, leaves the loaded
// paper settings as they are, while page and region still take the size that is there and 0 for
// the other.
TEST(PositionLayout, PageWithoutBothSizesKeepsTheLoadedPaper)
{
    struct Case {
        const char *band;
        double width, height;
    } cases[] = {
        {"<Band Width=\"210\"/>", In(210), 0},
        {"<Band Height=\"297\"/>", 0, In(297)},
        {"<Band Width=\"0\" Height=\"297\"/>", 0, In(297)},
        {"<Band/>", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.band);
        Build b;
        b.Report->PrintConfig.Paper = "A4";
        // 11 and 22 match no size in the cases, so a value written by the build would show.
        b.Report->PrintConfig.PaperWidth = 11;
        b.Report->PrintConfig.PaperLength = 22;
        ASSERT_TRUE(b.Position(PositionConfig(c.band))) << b.Msg;
        EXPECT_EQ(b.Report->PrintConfig.Paper, "A4");
        EXPECT_DOUBLE_EQ(b.Report->PrintConfig.PaperWidth, 11);
        EXPECT_DOUBLE_EQ(b.Report->PrintConfig.PaperLength, 22);
        EXPECT_DOUBLE_EQ(b.Page()->PageWidth(), c.width);
        EXPECT_DOUBLE_EQ(b.Page()->PageHeight(), c.height);
        EXPECT_DOUBLE_EQ(b.Report->Region->Width(), c.width);
        EXPECT_DOUBLE_EQ(b.Report->Region->Height(), c.height);
    }
}

// The page is the first element named Band. Other is passed over, the Type DataView makes no
// difference, and the second Band adds nothing although its Type is Position.
TEST(PositionLayout, FirstBandElementIsThePageWhateverItsType)
{
    Build b;
    ASSERT_TRUE(b.Position(PositionConfig(
        "<Other/><Band Type=\"DataView\" Width=\"100\" Height=\"50\">"
        "<Item Type=\"RvText\">A</Item></Band>"
        "<Band Type=\"Position\" Width=\"210\" Height=\"297\"><Item Type=\"RvText\">B</Item></Band>")))
        << b.Msg;
    EXPECT_DOUBLE_EQ(b.Report->PrintConfig.PaperWidth, 100);
    EXPECT_DOUBLE_EQ(b.Report->PrintConfig.PaperLength, 50);
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region1", "PositionBand2", "Text3"}));
    EXPECT_EQ(b.Get<pack::TRaveText>("Text3")->Text(), "A");
}

// Without a Band, Position returns false and sets the message. A Page element does not stand in
// for it, even with both sizes, and the paper does not turn to "custom".
TEST(PositionLayout, ConfigurationWithoutBandFails)
{
    Build b;
    b.Report->PrintConfig.Paper = "A4";
    EXPECT_FALSE(b.Position(PositionConfig("<Page Width=\"210\" Height=\"297\"/>")));
    EXPECT_EQ(b.Msg, kInitError);
    EXPECT_EQ(b.Report->PrintConfig.Paper, "A4");
}

// Type decides what an item becomes, not the element's name: Other with Type rvparam is built as
// DataText5. Case and outer blanks do not matter, but "Rv Text" with its inner blank is skipped
// like an unknown, missing or blank type. Skipped items use no number.
TEST(PositionLayout, TypeWordsIgnoreCaseAndBlanksAndOthersAreSkipped)
{
    Build b;
    ASSERT_TRUE(b.Position(A4Page(
        "<Item Type=\"rvtext\">a</Item>"
        "<!-- a note --><?marker at the top?>"
        "<Item Type=\" RVTEXT \">b</Item>"
        "<Item>no type</Item>"
        "<Item Type=\"RvShape\">unknown</Item>"
        "<Item Type=\"Rv Text\">split word</Item>"
        "<Item Type=\"  \">blank type</Item>"
        "<Other Type=\"rvparam\">Param.x</Other>"
        "<Item Type=\"rvline\"/>"
        "<Item Type=\"RAVEBITMAP\"/>")))
        << b.Msg;
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region1", "PositionBand2", "Text3", "Text4",
                                                   "DataText5", "RvLine6", "Bitmap7"}));
    // Without X and Y an item stands at the band's corner, that is the region's.
    CheckComponents(b, {{"Text3", "TRaveText", "PositionBand2", 0, 0, 0, Any}});
    EXPECT_EQ(b.Get<pack::TRaveText>("Text4")->Text(), "b");
}

// A Height of 20 gives a memo 20 / 25.4 = 0.7874 in, while plain texts ignore it. A memo with 0 or
// -5 falls back to 2 in, a picture with -1 to 1 in. IsMemo has to be 1 after trimming, so "yes"
// gives the plain Text6.
TEST(PositionLayout, HeightOnlyForMemosPicturesAndLines)
{
    Build b;
    ASSERT_TRUE(b.Position(A4Page(
        "<Item Type=\"RvText\" Height=\"20\">t</Item>"
        "<Item Type=\"RvText\" IsMemo=\"1\" Height=\"20\">m</Item>"
        "<Item Type=\"RvText\" IsMemo=\" 1 \" Height=\"-5\">m</Item>"
        "<Item Type=\"RvText\" IsMemo=\"yes\" Height=\"20\">not a memo</Item>"
        "<Item Type=\"RvParam\" Height=\"20\">Param.a</Item>"
        "<Item Type=\"RvParam\" IsMemo=\"1\" Height=\"0\">Param.b</Item>"
        "<Item Type=\"RaveBitmap\" Height=\"-1\"/>"
        "<Item Type=\"RvLine\" Width=\"100\"/>"
        "<Item Type=\"RvLine\" Height=\"30\"/>")))
        << b.Msg;
    CheckComponents(b, {
        {"RvMemo4", "RvMemo", "PositionBand2", 0, 0, 0, 0.7874015748031497},
        {"RvMemo5", "RvMemo", "PositionBand2", 0, 0, 0, 2.0},
        {"Text6", "TRaveText", "PositionBand2", 0, 0, 0, Any},
        {"DataMemo8", "RvDataMemo", "PositionBand2", 0, 0, 0, 2.0},
        {"Bitmap9", "TRaveBitmap", "PositionBand2", 0, 0, 0, 1.0},
        // A line without Height is horizontal, without Width vertical.
        {"RvLine10", "TRaveHLine", "PositionBand2", 0, 0, In(100), 0},
        {"RvLine11", "TRaveHLine", "PositionBand2", 0, 0, 0, In(30)},
    });
    EXPECT_FALSE(b.Get<pack::TRaveText>("Text3")->HeightSet());
    EXPECT_FALSE(b.Get<pack::TRaveDataText>("DataText7")->HeightSet());
}

// A missing attribute keeps the default, width 1 and solid. A LineWidth that is present but empty
// or not a number gives 0 instead of 1; such a LineStyle gives solid.
TEST(PositionLayout, LineWidthAndStyleOnlyWhenPresent)
{
    struct Case {
        const char *attrs;
        double width;
        pack::TPenStyle style;
    } cases[] = {
        {"", 1.0, pack::psSolid},
        {"LineWidth=\"3\" LineStyle=\"2\"", 3.0, pack::psDot},
        {"LineWidth=\"0.5\" LineStyle=\"4\"", 0.5, pack::psDashDotDot},
        {"LineWidth=\"thick\" LineStyle=\"dotted\"", 0.0, pack::psSolid},
        {"LineWidth=\"\" LineStyle=\"\"", 0.0, pack::psSolid},
        {"LineStyle=\" 3 \"", 1.0, pack::psDashDot},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attrs);
        Build b;
        ASSERT_TRUE(b.Position(A4Page(std::string("<Item Type=\"RvLine\" Width=\"50\" ") +
                                      c.attrs + "/>")))
            << b.Msg;
        // A new Build starts the numbers again, so the line comes third in each case, after region
        // and band.
        auto *line = b.Get<pack::TRaveHLine>("RvLine3");
        ASSERT_NE(line, nullptr);
        EXPECT_DOUBLE_EQ(line->LineWidth(), c.width);
        EXPECT_EQ(line->LineStyle(), c.style);
    }
}

// BitName is trimmed and becomes the component's name, and the counter stands still for it: the
// text after Stamp is Text5, next to Bitmap4.
TEST(PositionLayout, PicturesTakeANumberOnlyWithoutBitName)
{
    Build b;
    ASSERT_TRUE(b.Position(A4Page("<Item Type=\"RaveBitmap\"/><Item Type=\"RaveBitmap\"/>"
                                  "<Item Type=\"RaveBitmap\" BitName=\" Stamp \"/>"
                                  "<Item Type=\"RvText\">after</Item>")))
        << b.Msg;
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region1", "PositionBand2", "Bitmap3", "Bitmap4",
                                                   "Stamp", "Text5"}));
    EXPECT_TRUE(b.Get<pack::TRaveBitmap>("Stamp")->Image().Empty());
}

// A refused name fails the whole build instead of dropping the picture. The cases are a leading
// digit, an inner blank, a repeated name that differs just in case, and a clash with a generated
// name: the text gets number 3, so Text3 is already taken when the picture comes.
TEST(PositionLayout, BitNameThePackRefusesFailsTheBuild)
{
    for (const char *items : {"<Item Type=\"RaveBitmap\" BitName=\"1st\"/>",
                              "<Item Type=\"RaveBitmap\" BitName=\"Bad name\"/>",
                              "<Item Type=\"RaveBitmap\" BitName=\"Logo\"/>"
                              "<Item Type=\"RaveBitmap\" BitName=\"logo\"/>",
                              "<Item Type=\"RvText\">x</Item><Item Type=\"RaveBitmap\" BitName=\"Text3\"/>"}) {
        SCOPED_TRACE(items);
        Build b;
        EXPECT_FALSE(b.Position(A4Page(items)));
        EXPECT_EQ(b.Msg, kInitError);
    }
}

// Parts missing from the Font spec keep the defaults Arial, 10 and no style, and the unknown Align
// word Middle gives left. Size:10.5 ends up as 10, which is also the default, so that row does not
// show how a fraction is read.
TEST(PositionLayout, FontSpecAndAlignmentOfTextItems)
{
    Build b;
    ASSERT_TRUE(b.Position(A4Page(
        "<Item Type=\"RvText\" Font=\" Font:SimSun;Size:12;Style:Italic,Underline \" Align=\" RIGHT \">a</Item>"
        "<Item Type=\"RvText\" IsMemo=\"1\" Font=\"Size:10.5\" Align=\"Middle\" IsTrunc=\"1\">b</Item>"
        "<Item Type=\"RvParam\" Font=\"Style:Bold, Italic\" Align=\"center\">Param.a</Item>"
        "<Item Type=\"RvParam\" IsMemo=\"1\" Font=\"Font:Times New Roman\" IsTrunc=\"0\">Param.b</Item>")))
        << b.Msg;
    struct Want {
        const char *name;
        const char *face;
        double size;
        pack::TFontStyles style;
        pack::TPrintJustify justify;
        bool truncate;
    } wants[] = {
        {"Text3", "SimSun", 12, pack::fsItalic | pack::fsUnderline, pack::pjRight, false},
        {"RvMemo4", "Arial", 10, 0, pack::pjLeft, true},
        {"DataText5", "Arial", 10, pack::fsBold, pack::pjCenter, false},
        {"DataMemo6", "Times New Roman", 10, 0, pack::pjLeft, false},
    };
    for (const Want &w : wants) {
        SCOPED_TRACE(w.name);
        auto *c = dynamic_cast<pack::TRaveFontControl *>(b.Find(w.name));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Font().Name(), w.face);
        EXPECT_EQ(c->Font().Size(), w.size);
        EXPECT_EQ(c->Font().Style(), w.style);
        EXPECT_EQ(c->Font().Color(), pack::clBlack);
        EXPECT_EQ(c->FontJustify(), w.justify);
        bool truncate = false;
        // Truncate is read through the text or the memo class, whichever cast succeeds. If neither
        // does, it counts as false.
        if (auto *t = dynamic_cast<pack::TRaveText *>(c))
            truncate = t->Truncate();
        else if (auto *m = dynamic_cast<pack::TRaveMemoBase *>(c))
            truncate = m->Truncate();
        EXPECT_EQ(truncate, w.truncate);
    }
}

// The counter for literals belongs to the report and runs on over its items: the first item takes
// 1 and 2, the bar code 3. RvText is not read as an expression, so it keeps its quotes and takes
// no parameter.
TEST(PositionLayout, ExpressionLiteralsBecomeProjectParameters)
{
    Build b;
    ASSERT_TRUE(b.Position(A4Page(
        "<Item Type=\"RvParam\">'Order '+Param.order+' of '+Param.total</Item>"
        "<Item Type=\"RvText\">'not an expression'</Item>"
        "<Item Type=\"EANBarCode\">'4006381333931'</Item>"
        "<Item Type=\"RvParam\"></Item>")))
        << b.Msg;
    EXPECT_EQ(b.Get<pack::TRaveDataText>("DataText3")->DataField(),
              "Param.MyParamPm89881 + Param.order + Param.MyParamPm89882 + Param.total");
    // Outer blanks are dropped: 'Order ' is stored as Order, and ' of ' as of.
    EXPECT_EQ(b.Report->Project->GetParam("MyParamPm89881"), "Order");
    EXPECT_EQ(b.Report->Project->GetParam("MyParamPm89882"), "of");
    EXPECT_EQ(b.Get<pack::TRaveText>("Text4")->Text(), "'not an expression'");
    auto *ean = b.Get<pack::TRaveEANBarCode>("EANBARCODE5");
    EXPECT_EQ(ean->DataField(), "Param.MyParamPm89883");
    EXPECT_EQ(b.Report->Project->GetParam("MyParamPm89883"), "4006381333931");
    // An empty RvParam still becomes a component, but its field is empty and it adds no parameter,
    // so the count stays at three.
    EXPECT_EQ(b.Get<pack::TRaveDataText>("DataText6")->DataField(), "");
    EXPECT_EQ(b.Report->ParamCounter, 3);
}
