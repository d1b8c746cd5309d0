// Font manager: text widths in 1/136 inch from Qt's font metrics, face substitution.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFont>

#include "classlib/Gbk.h"
#include "pack/FontManager.h"
#include "pack/RaveFont.h"

using namespace quillmark::pack;

TEST(FontWidths, GrowWithTheTextAndTheSize)
{
    auto &fm = TRPFontManager::Instance();
    const char *faces[] = {"Arial", "SimSun", "宋体", "Microsoft Sans Serif"};
    for (const char *face : faces) {
        double empty = fm.TextWidth(face, 10, 0, "");
        double one = fm.TextWidth(face, 10, 0, "W");
        double word = fm.TextWidth(face, 10, 0, "Width");
        double longer = fm.TextWidth(face, 10, 0, "Width of a longer text");
        double big = fm.TextWidth(face, 20, 0, "Width of a longer text");
        double chinese = fm.TextWidth(face, 10, 0, "中文报表");
        EXPECT_EQ(empty, 0.0) << face;
        EXPECT_GT(one, 0.0) << face;
        EXPECT_GT(word, one) << face;
        EXPECT_GT(longer, word) << face;
        EXPECT_NEAR(big, 2 * longer, 0.05 * longer) << face;
        EXPECT_GT(chinese, 0.0) << face;
    }
}

TEST(FontWidths, AreInUnitsOf136PerInch)
{
    auto &fm = TRPFontManager::Instance();
    // A CJK ideograph is one em wide: 10 points = 10/72 in = 18.9 units.
    double ideographs = fm.TextWidth("SimSun", 10, 0, "中中中中");
    EXPECT_NEAR(ideographs / 4, 10.0 / 72.0 * 136.0, 1.0);
    // Arial's digits are 0.556 em wide (Liberation Sans has the same metrics).
    double digits = fm.TextWidth("Arial", 10, 0, "0000000000");
    EXPECT_NEAR(digits / 10, 0.556 * 10.0 / 72.0 * 136.0, 0.3);
    TRaveFont font("Arial", 10);
    EXPECT_NEAR(font.TextWidthInch("0000000000"), digits / 136.0, 1e-9);
    // Bold is wider; the same call gives the same width (cached metrics).
    EXPECT_GT(fm.TextWidth("Arial", 10, fsBold, "Width of a text"), fm.TextWidth("Arial", 10, 0, "Width of a text"));
    EXPECT_EQ(fm.TextWidth("Arial", 10, fsItalic, "abc"), fm.TextWidth("Arial", 10, fsItalic, "abc"));
}

TEST(FontWidths, LineHeights)
{
    double h10 = FontLineHeightInch("Arial", 10, 0);
    double h20 = FontLineHeightInch("Arial", 20, 0);
    EXPECT_GT(h10, 10.0 / 72.0);   // ascent + descent exceed the em
    EXPECT_LT(h10, 1.5 * 10.0 / 72.0);
    EXPECT_NEAR(h20, 2 * h10, 0.05 * h10);
    EXPECT_GT(TRaveFont("SimSun", 12).LineHeightInch(), 0.15);
}

TEST(FontSubstitution, WindowsFacesMapToInstalledFaces)
{
    struct Case {
        const char *face;
        const char *family;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"Microsoft Sans Serif", "Liberation Sans"},
                 {"SimSun", "AR PL SungtiL GB"},
                 {"宋体", "AR PL SungtiL GB"}};
    for (const Case &c : cases) {
        TRPFontManager::Instance().TextWidth(c.face, 10, 0, "x");   // installs the fallbacks
        QFont font(quillmark::classlib::toQString(c.face));
        EXPECT_EQ(QFontInfo(font).family().toStdString(), c.family) << c.face;
    }
}
