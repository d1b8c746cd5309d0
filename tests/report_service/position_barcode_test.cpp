// Bar-code items of the positioned report, read back from the built component tree.
#include <gtest/gtest.h>

#include <typeinfo>

#include "fixtures/position/PositionFixture.h"

using namespace quillmark;
using namespace quillmark::test::position;
using quillmark::test::list::CheckComponents;

namespace {

// The attributes go into the tag as raw XML. The default text names a parameter, so it reaches
// DataField without a new parameter being made.
std::string BarItem(const std::string &type, const std::string &attrs = "",
                    const std::string &text = "Param.code")
{
    return "<Item Type=\"" + type + "\" " + attrs + ">" + text + "</Item>";
}

} // namespace

// The name is the type word, trimmed and in capitals, plus the running number. Region1 and
// PositionBand2 come first, so the bar code is 3, and Text4 after it shows that it took one number
// only.
TEST(PositionBarCode, EachKindWordMakesItsClassNamedByTheWord)
{
    struct Case {
        const char *type;
        const char *name;
        const char *cls;
    } cases[] = {
        {"PostNetBarCode", "POSTNETBARCODE3", "TRavePostNetBarCode"},
        {"i2of5barcode", "I2OF5BARCODE3", "TRaveI2of5BarCode"},
        {"CODE39BARCODE", "CODE39BARCODE3", "TRaveCode39BarCode"},
        {"code128barcode", "CODE128BARCODE3", "TRaveCode128BarCode"},
        {" UpcBarCode ", "UPCBARCODE3", "TRaveUPCBarCode"},
        {"EanBarcode", "EANBARCODE3", "TRaveEANBarCode"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Build b;
        ASSERT_TRUE(b.Position(A4Page(BarItem(c.type, "X=\"20\" Y=\"30\"") +
                                      "<Item Type=\"RvText\">after</Item>")))
            << b.Msg;
        EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region1", "PositionBand2", c.name, "Text4"}));
        // Without Width and Height a bar code keeps the pack's size for a new one.
        CheckComponents(b, {{c.name, c.cls, "PositionBand2", In(30), In(20), 2.0, 0.5}});
        // The base class is enough here, as the value is handled alike for all six kinds: it goes
        // to DataField, while Text stays empty and no data view is set.
        auto *code = dynamic_cast<pack::TRaveBaseBarCode *>(b.Find(c.name));
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->DataField(), "Param.code");
        EXPECT_EQ(code->Text(), "");
        EXPECT_EQ(code->DataView(), nullptr);
    }
}

// The limit is 0.005, and that value itself is kept. Anything below it becomes 0.01, not 0.005, so
// 0.0049 prints wider than 0.005. A missing, unreadable or negative width ends the same way.
TEST(PositionBarCode, BarWidthBelowTheMinimumBecomesOneHundredth)
{
    struct Case {
        const char *attr;
        double want;
    } cases[] = {
        {"BarWidth=\"0.003\"", 0.01}, {"BarWidth=\"0.005\"", 0.005}, {"BarWidth=\"0.02\"", 0.02},
        {"", 0.01},                   {"BarWidth=\"wide\"", 0.01},   {"BarWidth=\"-0.02\"", 0.01},
        {"BarWidth=\"0.0049\"", 0.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attr);
        Build b;
        ASSERT_TRUE(b.Position(A4Page(BarItem("Code39BarCode", c.attr)))) << b.Msg;
        auto *code = b.Get<pack::TRaveCode39BarCode>("CODE39BARCODE3");
        ASSERT_NE(code, nullptr);
        EXPECT_DOUBLE_EQ(code->BarWidth(), c.want);
    }
}

// The whole word must match after trimming. A space inside, an unknown kind, an extra letter at
// the end and the bare word all fail.
TEST(PositionBarCode, WordsWithBarcodeInsideThatAreNoKindMakeNothing)
{
    Build b;
    ASSERT_TRUE(b.Position(A4Page(BarItem("CODE128 BARCODE") + BarItem("QRBarCode") +
                                  BarItem("Code128BarCodeX") + BarItem("barcode") +
                                  "<Item Type=\"RvText\">after</Item>")))
        << b.Msg;
    // No name number and no parameter was taken.
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Region1", "PositionBand2", "Text3"}));
    EXPECT_EQ(b.Report->ParamCounter, 0);
}

// The attribute is read as a number: a letter such as B falls back to code set A, while 7 is
// passed on although it is none of the three sets.
TEST(PositionBarCode, Code128TakesItsCodeSetUnchanged)
{
    struct Case {
        const char *attr;
        int want;
    } cases[] = {
        {"", pack::cpCodeA},
        {"CodePage=\"1\"", pack::cpCodeB},
        {"CodePage=\"2\"", pack::cpCodeC},
        {"CodePage=\"B\"", pack::cpCodeA},
        {"CodePage=\"7\"", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attr);
        Build b;
        ASSERT_TRUE(b.Position(A4Page(BarItem("CODE128BARCODE", c.attr)))) << b.Msg;
        auto *code = b.Get<pack::TRaveCode128BarCode>("CODE128BARCODE3");
        ASSERT_NE(code, nullptr);
        // Compared as int because 7 matches none of the named sets.
        EXPECT_EQ(static_cast<int>(code->CodePage()), c.want);
    }
}

// Width and Height are judged separately, so one can be set while the other keeps the default of
// 2.0 by 0.5 in. Width 40 is in millimetres: 40 / 25.4 = 1.5748 in.
TEST(PositionBarCode, SizeOnlyWhenGreaterThanZeroAndOtherAttributesIgnored)
{
    Build b;
    ASSERT_TRUE(b.Position(A4Page(
        BarItem("UPCBarCode", "Width=\"40\"") + BarItem("UPCBarCode", "Height=\"25.4\"") +
        BarItem("UPCBarCode", "Width=\"-3\" Height=\"0\"") +
        BarItem("UPCBarCode", "Align=\"Right\" Font=\"Size:20\" IsMemo=\"1\" IsTrunc=\"1\""))))
        << b.Msg;
    CheckComponents(b, {
        {"UPCBARCODE3", "TRaveUPCBarCode", "PositionBand2", 0, 0, 1.5748031496062993, 0.5},
        {"UPCBARCODE4", "TRaveUPCBarCode", "PositionBand2", 0, 0, 2.0, 1.0},
        {"UPCBARCODE5", "TRaveUPCBarCode", "PositionBand2", 0, 0, 2.0, 0.5},
        {"UPCBARCODE6", "TRaveUPCBarCode", "PositionBand2", 0, 0, 2.0, 0.5},
    });
    // A bar code made without a page supplies the defaults, so the test holds even if the pack
    // changes them. Align and Font must leave the item equal to it.
    const pack::TRaveUPCBarCode fresh(nullptr);
    auto *plain = b.Get<pack::TRaveUPCBarCode>("UPCBARCODE6");
    EXPECT_EQ(plain->BarCodeJustify(), fresh.BarCodeJustify());
    EXPECT_EQ(plain->Font(), fresh.Font());
    EXPECT_EQ(plain->UseChecksum(), fresh.UseChecksum());
    EXPECT_EQ(plain->PrintReadable(), fresh.PrintReadable());
    EXPECT_EQ(plain->BarCodeRotation(), pack::Rot0);
}

// A literal on its own is stored without its quotes as a project parameter, and DataField gets
// that parameter's name. Param.zip already names a parameter and is passed on as it stands.
TEST(PositionBarCode, SingleLiteralValueBecomesAParameter)
{
    Build b;
    ASSERT_TRUE(b.Position(A4Page(BarItem("I2of5BarCode", "", "'0123456789'") +
                                  BarItem("PostNetBarCode", "", "Param.zip"))))
        << b.Msg;
    auto *i2of5 = b.Get<pack::TRaveI2of5BarCode>("I2OF5BARCODE3");
    EXPECT_EQ(i2of5->DataField(), "Param.MyParamPm89881");
    EXPECT_EQ(b.Report->Project->GetParam("MyParamPm89881"), "0123456789");
    EXPECT_EQ(b.Get<pack::TRavePostNetBarCode>("POSTNETBARCODE4")->DataField(), "Param.zip");
}
