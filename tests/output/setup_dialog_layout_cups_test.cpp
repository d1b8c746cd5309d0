// The page-setup dialog's declared look: every control by name, its place, caption and design
// state, fonts, texts that fit their controls; and pictures of both pages (and of the
// print-setup dialog) under the build tree for a person to look at:
//   <build>/pictures/setup-dialog/general.png, columns.png, print-setup.png
#include "output/RvFormSetupDialog.h"

#include "TestEnv.h"
#include "fixtures/setup_dialog/SetupDialogFixture.h"
#include "printing/PrinterDevice.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace quillmark;
using namespace quillmark::output;
using namespace quillmark::test::setupdialog;

namespace {

// One row serves two tests: as the parameter of SetupDialogControl, which checks a freshly built
// form, and in the loop of TextsFitTheirControls, which checks a shown one. The strings are
// literals, so copying a row copies only pointers that stay valid for the whole run.
struct ControlCase {
    const char *name;
    const char *className;
    // Object name of the direct parent widget, not of any ancestor. The list inside the scroll
    // area therefore names ScrollBox1Content rather than ScrollBox1.
    const char *parent;
    // Left, top, width and height in the parent's coordinates. For example rb_AutoScale ends at 18
    // + 239 = 257 inside GroupBox4, which is 268 wide.
    QRect bounds;
    const char *text;   // caption or text (GBK); nullptr where the control has none
};

// Names must be unique and made of ASCII letters, digits and underscores, because they also become
// the test name suffixes, which GoogleTest rejects otherwise. A nullptr text skips the caption
// check; it does not demand an empty caption.
const ControlCase kControls[] = {
    {"pgMain", "QTabWidget", "RsSetupForm", {6, 7, 428, 387}, nullptr},
    {"Btn_PrintSetup", "QPushButton", "RsSetupForm", {183, 400, 75, 25}, "打印机(&P)..."},
    {"Btn_OK", "QPushButton", "RsSetupForm", {279, 400, 75, 25}, "确定"},
    {"Btn_Cancel", "QPushButton", "RsSetupForm", {359, 400, 75, 25}, "取消"},
    {"GroupBox1", "QGroupBox", "pgGeneral", {3, 3, 267, 46}, " 当前打印机 "},
    {"lbl_DriverName", "QLabel", "GroupBox1", {10, 15, 247, 26}, "(无)"},
    {"chkYlqxqr", "QCheckBox", "pgGeneral", {288, 16, 121, 17}, "预览打印前需确认"},
    {"GroupBox2", "QGroupBox", "pgGeneral", {3, 51, 267, 116}, " 纸张 "},
    {"Label1", "QLabel", "GroupBox2", {12, 18, 55, 15}, "大小："},
    {"cmb_papers", "QComboBox", "GroupBox2", {13, 35, 235, 20}, nullptr},
    {"Label2", "QLabel", "GroupBox2", {12, 66, 55, 15}, "来源："},
    {"cmb_bins", "QComboBox", "GroupBox2", {13, 83, 235, 20}, nullptr},
    {"img_portrait", "QLabel", "pgGeneral", {306, 54, 87, 116}, nullptr},
    {"img_landscape", "QLabel", "pgGeneral", {291, 70, 115, 86}, nullptr},
    {"GroupBox4", "QGroupBox", "pgGeneral", {3, 170, 268, 67}, " 缩放 "},
    {"rb_AutoScale", "QRadioButton", "GroupBox4", {18, 20, 239, 17}, "自动调节比例(&C)"},
    {"rb_customscale", "QRadioButton", "GroupBox4", {18, 41, 103, 17}, "缩放比例(&S)："},
    {"edt_scale", "quillmark::output::TSpinEdit", "GroupBox4", {118, 38, 54, 22}, "100"},
    {"Label8", "QLabel", "GroupBox4", {178, 41, 73, 15}, "% 正常尺寸"},
    {"GroupBox3", "QGroupBox", "pgGeneral", {291, 170, 124, 66}, " 方向 "},
    {"rb_portrait", "QRadioButton", "GroupBox3", {24, 19, 88, 17}, "纵向(&O)"},
    {"rb_landscape", "QRadioButton", "GroupBox3", {24, 42, 88, 17}, "横向(&A)"},
    {"GroupBox5", "QGroupBox", "pgGeneral", {3, 241, 268, 62}, " 范围 "},
    {"rb_RangeAll", "QRadioButton", "GroupBox5", {18, 19, 129, 17}, "全部(&T)"},
    {"rb_Range", "QRadioButton", "GroupBox5", {18, 39, 101, 17}, "页码范围(&G)："},
    {"edt_PageFrom", "quillmark::output::TEdit", "GroupBox5", {120, 35, 35, 20}, "1"},
    {"Label7", "QLabel", "GroupBox5", {165, 38, 21, 17}, "至"},
    {"edt_PageTo", "quillmark::output::TEdit", "GroupBox5", {184, 35, 37, 20}, "1"},
    {"GroupBox6", "QGroupBox", "pgGeneral", {290, 241, 125, 62}, " 副本 "},
    {"Label3", "QLabel", "GroupBox6", {20, 32, 55, 15}, "份数："},
    {"edt_copies", "quillmark::output::TSpinEdit", "GroupBox6", {60, 29, 48, 21}, "1"},
    {"GroupBox7", "QGroupBox", "pgGeneral", {3, 308, 412, 46}, " 微调 (毫米) "},
    {"Label5", "QLabel", "GroupBox7", {12, 22, 63, 15}, "向下位移："},
    {"edt_OffsetY", "quillmark::output::TEdit", "GroupBox7", {74, 19, 55, 20}, "0"},
    {"Label4", "QLabel", "GroupBox7", {150, 22, 59, 15}, "向右位移："},
    {"edt_OffsetX", "quillmark::output::TEdit", "GroupBox7", {213, 19, 55, 20}, "0"},
    {"Label6", "QLabel", "GroupBox7", {286, 22, 115, 15}, "(负数表示反向位移)"},
    {"GroupBox8", "QGroupBox", "pgCustom", {3, 3, 412, 294}, " 当前报表可以显示的列"},
    {"ScrollBox1", "QScrollArea", "GroupBox8", {25, 36, 286, 245}, nullptr},
    {"ColumnList", "QListWidget", "ScrollBox1Content", {8, 7, 273, 218}, nullptr},
    {"btnSelAll", "QPushButton", "GroupBox8", {322, 225, 75, 25}, "全部选择"},
    {"btnUnSelAll", "QPushButton", "GroupBox8", {322, 257, 75, 25}, "全部取消"},
    {"grp1", "QGroupBox", "pgCustom", {3, 308, 222, 49}, "设置报表排序列"},
    {"cbbSortColumn", "QComboBox", "grp1", {10, 19, 199, 20}, nullptr},
    {"grp2", "QGroupBox", "pgCustom", {256, 308, 160, 49}, "排序"},
    {"rbAsc", "QRadioButton", "grp2", {22, 20, 41, 17}, "升序"},
    {"rbDesc", "QRadioButton", "grp2", {96, 20, 54, 17}, "降序"},
};

// Finds the text by trying one widget family after another, since Qt has no common text accessor.
// A widget of any other kind gives a null string, so a table row with a caption for such a class
// would fail until a branch is added here.
QString TextOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *s = qobject_cast<TSpinEdit *>(w))
        return s->Text();
    return {};
}

// Returns the picture directory under the build tree. mkpath creates missing parents and accepts a
// directory that already exists, so repeated runs overwrite the same files; if it cannot be
// created, the failure shows when a picture is saved.
std::string PictureDir()
{
    const std::string dir = std::string(QM_BINARY_DIR) + "/pictures/setup-dialog";
    QDir().mkpath(QString::fromStdString(dir));
    return dir;
}

} // namespace

class SetupDialogControl : public ::testing::TestWithParam<ControlCase> {};

TEST_P(SetupDialogControl, IsNamedPlacedAndCaptioned)
{
    // A new form for each row keeps cases independent. It is never shown here, so the geometry
    // read below is what construction alone has set.
    TRsSetupForm form;
    const ControlCase c = GetParam();
    // findChild searches the whole widget tree, so a control is found at any depth; its proper
    // place in the tree is checked separately through the parent's name.
    QWidget *w = form.findChild<QWidget *>(QString::fromLatin1(c.name));
    ASSERT_NE(w, nullptr);
    // The meta-object gives the exact class with its namespace, so a plain Qt widget in place of
    // TEdit or TSpinEdit fails here even if it looks the same.
    EXPECT_STREQ(w->metaObject()->className(), c.className);
    ASSERT_NE(w->parentWidget(), nullptr);
    QWidget *parent = w->parentWidget();
    // A tab page's own widget sits in the tab widget's stack.
    EXPECT_EQ(parent->objectName(), QString::fromLatin1(c.parent));
    // Only a label without word wrap may differ in width from its row. If Label5, declared 63
    // wide, needed 70 pixels for its text, it would have to be exactly 70 wide, still at (12, 22)
    // and still 15 high; a narrower label fails.
    if (qobject_cast<QLabel *>(w) && !qobject_cast<QLabel *>(w)->wordWrap() && w->width() != c.bounds.width()) {
        // A label that grew to its text, as labels of the class library do.
        EXPECT_GT(w->width(), c.bounds.width());
        EXPECT_EQ(w->width(), w->fontMetrics().horizontalAdvance(TextOf(w)));
        EXPECT_EQ(w->geometry().topLeft(), c.bounds.topLeft());
        EXPECT_EQ(w->height(), c.bounds.height());
    } else {
        EXPECT_EQ(w->geometry(), c.bounds);
    }
    if (c.text) {
        EXPECT_EQ(S(TextOf(w)), c.text);
    }
}

// The generator names each case after its control, so a failure shows which control is wrong and a
// single one can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(All, SetupDialogControl, ::testing::ValuesIn(kControls),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SetupDialogLook, FormAndPages)
{
    TRsSetupForm form;
    EXPECT_EQ(S(form.windowTitle()), "页面设置");
    EXPECT_EQ(form.size(), QSize(442, 433));
    // Equal minimum and maximum sizes mean the user cannot resize the form, which the fixed
    // coordinates in the table depend on.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    // font() reports the family that was asked for, while QFontInfo below reports the one the
    // system really matched. Text widths come from the matched font, so another substitute could
    // break the fit checks.
    EXPECT_EQ(S(form.font().family()), "宋体");
    EXPECT_EQ(form.font().pixelSize(), 12);
    EXPECT_EQ(QFontInfo(form.font()).family(), QStringLiteral("AR PL SungtiL GB"));

    ASSERT_EQ(form.pgMain->count(), 2);
    EXPECT_EQ(form.pgMain->widget(0), form.pgGeneral);
    EXPECT_EQ(form.pgMain->widget(1), form.pgCustom);
    EXPECT_EQ(form.pgGeneral->objectName(), QStringLiteral("pgGeneral"));
    EXPECT_EQ(form.pgCustom->objectName(), QStringLiteral("pgCustom"));
    EXPECT_EQ(S(form.pgMain->tabText(0)), "一般设置");
    EXPECT_EQ(S(form.pgMain->tabText(1)), "用户列设置");
    EXPECT_EQ(form.ActivePage(), form.pgGeneral);
}

TEST(SetupDialogLook, Fonts)
{
    TRsSetupForm form;
    // A child inherits its parent's font unless it is given its own, so these controls would show
    // the form's family if their setting were lost. pixelSize() returns -1 for a font set in
    // points, so the size checks also prove that sizes are given in pixels.
    for (const char *name : {"Btn_PrintSetup", "Btn_OK", "Btn_Cancel", "Label1", "Label2", "Label3", "Label4",
                             "Label5", "Label6", "Label7", "Label8"}) {
        QWidget *w = form.findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->font().family(), QStringLiteral("Microsoft Sans Serif")) << name;
        EXPECT_EQ(w->font().pixelSize(), 12) << name;
    }
    for (QWidget *w : std::initializer_list<QWidget *>{form.edt_OffsetY, form.edt_OffsetX, form.edt_PageFrom,
                                                       form.edt_PageTo, form.edt_scale}) {
        EXPECT_EQ(w->font().family(), QStringLiteral("Microsoft Sans Serif")) << S(w->objectName());
        EXPECT_EQ(w->font().pixelSize(), 11) << S(w->objectName());
    }
    EXPECT_EQ(S(form.ColumnList->font().family()), "宋体");
    EXPECT_EQ(form.ColumnList->font().pixelSize(), 13);
    // A sample of controls that match the form's font. Note that edt_copies belongs here, while
    // the other spin edit, edt_scale, is in the 11-pixel group above.
    for (QWidget *w : std::initializer_list<QWidget *>{form.lbl_DriverName, form.rb_AutoScale, form.cmb_papers,
                                                       form.edt_copies, form.GroupBox1}) {
        EXPECT_EQ(S(w->font().family()), "宋体") << S(w->objectName());
        EXPECT_EQ(w->font().pixelSize(), 12) << S(w->objectName());
    }
}

TEST(SetupDialogLook, DesignState)
{
    TRsSetupForm form;
    // isHidden() is used because the form is not shown: isVisible() would be false for every
    // child, whereas isHidden() is true only for those hidden explicitly.
    EXPECT_TRUE(form.chkYlqxqr->isHidden());
    // The two pictures overlap on the page, x 306 to 393 against 291 to 406, so only the one
    // matching the checked orientation may show. Both already hold their pixmaps.
    EXPECT_FALSE(form.img_portrait->isHidden());
    EXPECT_TRUE(form.img_landscape->isHidden());
    EXPECT_FALSE(form.img_portrait->pixmap().isNull());
    EXPECT_FALSE(form.img_landscape->pixmap().isNull());
    EXPECT_EQ(form.img_portrait->alignment(), Qt::AlignCenter);
    // Word wrap takes this label out of the grown-label branch of the placement test, so its
    // bounds must match exactly, and out of the one-line width check.
    EXPECT_TRUE(form.lbl_DriverName->wordWrap());

    EXPECT_TRUE(form.rb_AutoScale->isChecked());
    EXPECT_EQ(form.edt_scale->MinValue, 1);
    EXPECT_EQ(form.edt_scale->MaxValue, 150);
    EXPECT_EQ(form.edt_scale->Increment, 5);
    EXPECT_EQ(form.edt_scale->MaxLength(), 6);
    // The edit is disabled because automatic scaling is the checked choice. Its background is
    // compared with the application palette rather than a fixed colour, so the check holds under
    // different themes.
    EXPECT_FALSE(form.edt_scale->isEnabled());
    EXPECT_EQ(form.edt_scale->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));

    EXPECT_TRUE(form.rb_portrait->isChecked());
    EXPECT_TRUE(form.rb_RangeAll->isChecked());
    // The page numbers are disabled while the whole range is selected. Their background role is
    // Light, unlike the Button role of edt_scale.
    for (TEdit *e : {form.edt_PageFrom, form.edt_PageTo}) {
        EXPECT_EQ(e->MaxLength(), 4);
        EXPECT_FALSE(e->isEnabled());
        EXPECT_EQ(e->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Light));
    }
    EXPECT_EQ(form.edt_copies->MinValue, 1);
    EXPECT_EQ(form.edt_copies->MaxValue, 999);
    EXPECT_EQ(form.edt_copies->MaxLength(), 4);
    EXPECT_EQ(form.edt_OffsetY->MaxLength(), 8);
    EXPECT_EQ(form.edt_OffsetX->MaxLength(), 8);
    EXPECT_EQ(S(form.edt_OffsetY->toolTip()), "正数向下位移，负数向上位移");
    EXPECT_EQ(S(form.edt_OffsetX->toolTip()), "正数向右位移，负数向左位移");

    // Qt makes push buttons in a QDialog auto-default unless told otherwise, and such a button can
    // be pressed by Enter typed in another field. Both properties must therefore be off.
    for (QPushButton *b : {form.Btn_PrintSetup, form.Btn_OK, form.Btn_Cancel}) {
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
    EXPECT_EQ(form.ColumnList->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(form.ColumnList->count(), 0);
    // Before any configuration is loaded the box holds just the prompt entry. The assertion stops
    // the test before item 0 is read from an empty box.
    ASSERT_EQ(form.cbbSortColumn->count(), 1);
    EXPECT_EQ(S(form.cbbSortColumn->itemText(0)), "—请选择—");
    EXPECT_TRUE(form.rbAsc->isChecked());
    ASSERT_NE(form.FFieldTitles, nullptr);
    EXPECT_EQ(form.FFieldTitles->Count(), 0);
}

// Every caption is readable in full: texts fit their controls, and controls stay inside their
// parents.
TEST(SetupDialogLook, TextsFitTheirControls)
{
    TRsSetupForm form;
    // Showing the form and handling pending events lets styles and layouts settle, so the sizes
    // measured below are those a user would see.
    form.show();
    QApplication::processEvents();
    for (const ControlCase &c : kControls) {
        QWidget *w = form.findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        // All rows share one form in this test, so the trace is what ties a failed check to its
        // control.
        SCOPED_TRACE(S(w->objectName()));
        // A label that grew to its text passes with equality here; whether it grew beyond its
        // parent is left to the containment check at the end of the loop.
        if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap() && !l->text().isEmpty()) {
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width());
        }
        if (qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w)) {
            // The caption's room: what the style leaves right of the box.
            QStyleOptionButton opt;
            // initFrom copies the widget's rectangle, state and font metrics into the option. The
            // style computes the caption area from these, so without it the room would not reflect
            // this control.
            opt.initFrom(w);
            opt.text = qobject_cast<QAbstractButton *>(w)->text();
            const bool isRadio = qobject_cast<QRadioButton *>(w) != nullptr;
            const QRect room = w->style()->subElementRect(
                isRadio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, w);
            QString caption = opt.text;
            // The ampersand marks the shortcut letter and is not drawn, so it must not count
            // towards the width: "全部(&T)" is measured as "全部(T)". This works because no caption in
            // the table uses a doubled ampersand for a literal one.
            caption.remove(QLatin1Char('&'));
            EXPECT_LE(w->fontMetrics().horizontalAdvance(caption), room.width());
            EXPECT_LE(w->fontMetrics().height(), w->height());
        }
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            QString caption = b->text();
            caption.remove(QLatin1Char('&'));
            // Eight pixels are kept for the button's frame, so a 75-wide button may hold a caption
            // of at most 67.
            EXPECT_LE(b->fontMetrics().horizontalAdvance(caption) + 8, b->width());
        }
        if (auto *g = qobject_cast<QGroupBox *>(w)) {
            // Sixteen pixels are kept for the frame beside the title; grp2, 160 wide, leaves 144
            // for its text.
            EXPECT_LE(g->fontMetrics().horizontalAdvance(g->title()) + 16, g->width());
        }
        QWidget *parent = w->parentWidget();
        // Geometry is relative to the parent, so it can be compared with the parent's rect
        // directly. This limits label growth: Label8 starts at 178 in a box 268 wide and may
        // become at most 90 wide.
        if (parent && parent != &form && !qobject_cast<QTabWidget *>(w)) {
            EXPECT_TRUE(parent->rect().contains(w->geometry()))
                << S(parent->objectName()) << " " << parent->width() << "x" << parent->height();
        }
    }
    // The tab pages hold their group boxes whole.
    for (QWidget *page : {form.pgGeneral, form.pgCustom})
        for (QGroupBox *g : page->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(page->rect().contains(g->geometry())) << S(g->objectName());
}

TEST(SetupDialogLook, PicturesOfBothPages)
{
    printing::PrinterDevice().Refresh();
    const std::string dir = test::ScratchDir("SetupDialogPictures");
    const std::string list = WriteConfig(dir, "sales.xml", kListConfig);
    TRsSetupForm form;
    TPrintConfig config = LoadedConfig();
    // chkYlqxqr is hidden in the design state, so the picture needs this parameter if the check
    // box is to appear in it.
    config.ParamText = "chkYlqxqrVisible=1";
    config.SortFields = {{"Qty", "1"}};
    form.InitFromConfig(config, 3);
    ASSERT_TRUE(form.LoadColumnList(list));
    form.show();
    QApplication::processEvents();
    const std::string out = PictureDir();
    const QImage general = form.grab().toImage();
    ASSERT_TRUE(general.save(QString::fromStdString(out + "/general.png")));
    form.SetActivePage(form.pgCustom);
    form.Btn_PrintSetup->hide();
    QApplication::processEvents();
    const QImage columns = form.grab().toImage();
    ASSERT_TRUE(columns.save(QString::fromStdString(out + "/columns.png")));
    // grab() renders in device pixels: with a ratio of 2 the image is 884 by 866.
    EXPECT_EQ(general.size(), QSize(442, 433) * general.devicePixelRatio());
    // Guards against both files holding the same picture.
    EXPECT_NE(general, columns);

    // Declared after the form that is its parent, so it is destroyed first. In the opposite order
    // the form would delete a child that lives on the stack.
    TRsPrintSetupDialog setup(printing::PrinterDevice(), &form);
    // The handler is registered before Execute, which does not return until the dialog closes.
    // Capturing out by reference works because it outlives that call.
    WhenModal<TRsPrintSetupDialog>([&out](TRsPrintSetupDialog *d) {
        QApplication::processEvents();
        // EXPECT rather than ASSERT: a fatal failure would leave the lambda before reject() and
        // the dialog would stay open.
        EXPECT_TRUE(d->grab().toImage().save(QString::fromStdString(out + "/print-setup.png")));
        d->reject();
    });
    // Closing through reject() must be reported as false, the same as a cancel by the user.
    EXPECT_FALSE(setup.Execute());
}
