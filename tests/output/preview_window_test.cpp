// The preview windows without a print server: layout, actions and their enabling rules, paging
// and zoom by action, character and key, the page and copies fields, the status text, docking
// into a host control, and who frees the window, the page stream and the report object.
#include "fixtures/drivers/PagedReport.h"
#include "fixtures/preview/PreviewFixture.h"

#include "output/RvFormPreview.h"
#include "output/RvFormStatus.h"
#include "pack/NdrWriter.h"
#include "pack/RvProject.h"
#include "report_service/RvReportUtil.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <optional>
#include <memory>

using namespace quillmark;
using namespace quillmark::test::preview;
using output::RsPreviewForm;
using output::RsPreviewFormEx;
using output::TRsPreviewForm;
using output::TRsPreviewFormBase;
using output::TRsPreviewFormEx;

namespace {

// A report object exists completely only when no other one holds the connection name.
bool AnotherReportCanBeMade()
{
    // The probe is destroyed on return and gives the connection name back, so the call leaves
    // nothing behind and can be repeated within one test.
    report::TRvReport probe;
    return probe.Project != nullptr;
}

// The fixture owns the report and the modal window merely borrows it, which is why tests may go on
// reading report_ after the window has closed. SetUp builds a report of pages_ pages, RunModal
// shows it, and TearDown checks that no window is left before it frees the report.
class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        report_ = std::make_unique<report::TRvReport>();
        // Both pointers are needed by everything that follows. They are missing while another
        // complete report exists, so a report left over from an earlier test stops this one here
        // instead of at a null pointer later.
        ASSERT_TRUE(report_->Project && report_->NDRWriter);
        test::drivers::BuildPagedReport(*report_, pages_);
        report_->Preview = true;
    }
    void TearDown() override
    {
        // A widget deleted with deleteLater() stays alive until its deferred event is handled.
        // Sending those events now lets the two global window pointers be judged at their final
        // values, and it happens before report_.reset(), so no window outlives the report it
        // points to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(RsPreviewForm, nullptr);
        EXPECT_EQ(output::RvStatusForm, nullptr);
        report_.reset();
    }

    // Opens the modal preview, runs `step` on it and closes it (when the step did not).
    void RunModal(std::function<void(TRsPreviewForm *)> step)
    {
        // `ran` guards against an empty success: if the window never came up, none of the checks
        // inside the step would run and the test would pass. The step has to be registered before
        // ShowReportPreview, because that call comes back after the window has closed.
        bool ran = false;
        OnModalPreview(step, ran);
        EXPECT_TRUE(output::ShowReportPreview(*report_));
        EXPECT_TRUE(ran);
    }

    // Read once, in SetUp. GoogleTest constructs the fixture before it calls SetUp, so a derived
    // fixture can still change the count in its constructor.
    int pages_ = 5;
    // Stays with the fixture in the modal tests. The embedded tests below differ: there the window
    // takes the report over.
    std::unique_ptr<report::TRvReport> report_;
};

class PreviewOnePage : public PreviewWindow {
protected:
    // Assigned in the body because an inherited member cannot stand in the initialiser list; the
    // value still arrives before SetUp builds the pages.
    PreviewOnePage() { pages_ = 1; }
};

} // namespace

// An empty title gives the bare caption without an empty pair of brackets.
TEST(PreviewCaption, TitleOrPlainCaption)
{
    EXPECT_EQ(output::PreviewCaption(""), "报表预览");
    EXPECT_EQ(output::PreviewCaption("销售"), "报表预览  -- [ 销售 ]");
}

// The checks run in two stages: inside the step on the open window, and after RunModal on the
// report alone, since the form no longer exists then.
TEST_F(PreviewWindow, OpensMaximisedOnPageOneAndReleasesEverythingWhenClosed)
{
    report_->ReportTitle = "月报";
    RunModal([&](TRsPreviewForm *form) {
        EXPECT_EQ(form, RsPreviewForm);
        EXPECT_TRUE(form->isMaximized());
        EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(S(form->windowTitle()), "报表预览  -- [ 月报 ]");
        EXPECT_EQ(form->FReport, report_.get());
        EXPECT_EQ(form->FNDRWriter, report_->NDRWriter.get());
        EXPECT_EQ(form->FNDRStream, report_->NDRWriter->Stream());
        // Window, writer and preview have to point at the same stream object; the preview draws
        // from the writer's stream and not from a copy, so replacing the stream on one side alone
        // would break this.
        EXPECT_EQ(form->NDRPreview->PageStream, form->FNDRStream);
        EXPECT_EQ(form->NDRPreview->Pages(), 5);
        EXPECT_EQ(form->NDRPreview->CurrentPage(), 1);
        EXPECT_EQ(form->NDRPreview->ShadowDepth, 2);
        EXPECT_DOUBLE_EQ(form->NDRPreview->MarginPercent, 1.0);
        EXPECT_EQ(form->NDRPreview->ScrollBox(), form->ScrollBox1);
        EXPECT_EQ(S(form->edt_page->text()), "1");
        EXPECT_EQ(S(form->lbl_Page->text()), "共 5页");
        // The label's width is derived from its text in the window's font plus 8 pixels, so a
        // longer page total widens the label instead of being cut off.
        EXPECT_EQ(form->lbl_Page->width(),
                  form->fontMetrics().horizontalAdvance(form->lbl_Page->text()) + 8);
        EXPECT_EQ(StatusOf(form), StatusText(1, 5, "100"));
        EXPECT_EQ(form->cmb_zoom->text(), "100");
        // The zoom field is a display: its text follows the zoom, but it takes no input. Zoom
        // changes come through the actions and characters.
        EXPECT_FALSE(form->cmb_zoom->isEnabled());
        EXPECT_TRUE(form->Panel1->isVisible());
        EXPECT_TRUE(form->sbarMain->isVisible());
        EXPECT_EQ(S(form->edt_page->EditLabel->text()), "页面(&A)");
        EXPECT_EQ(S(form->edt_copies->EditLabel->text()), "打印份数(&S)");
        EXPECT_EQ(form->edt_page->maxLength(), 4);
        EXPECT_EQ(form->edt_copies->maxLength(), 3);
        for (const char *name : {"Panel1", "Panel2", "ToolBar1", "Panel3", "SpeedButton1", "Panel4",
                                 "edt_page", "lbl_Page", "Panel5", "cmb_zoom", "Label2", "panelCopies",
                                 "edt_copies", "Panel7", "SpeedButton2", "ScrollBox1", "sbarMain"})
            EXPECT_NE(form->findChild<QWidget *>(name), nullptr) << name;
        // The whole page is visible on screen.
        EXPECT_FALSE(form->NDRPreview->PageImage().isNull());
        // The picture has to be taken before Escape, which hides the window.
        SavePicture(form, "preview_modal");
        Key(form, Qt::Key_Escape);
        EXPECT_FALSE(form->isVisible());
    });
    EXPECT_EQ(RsPreviewForm, nullptr);
    EXPECT_EQ(report_->NDRWriter->Stream(), nullptr) << "the last stream is released";
    // Closing the preview also closes the project, so a test that shows the same report a second
    // time has to build it again first.
    EXPECT_FALSE(report_->Project->Active());
    EXPECT_TRUE(report_->Generated);
}

// One row of expectations per action. The shortcut texts are compared twice: as the stored
// properties, and as the key sequences Qt really reacts to.
struct ActionCase {
    const char *name;
    const char *category;
    const char *caption;
    const char *hint;
    const char *shortcut;    // portable text; "" none
    // Same notation as shortcut. When both hold the same text, the sequence is expected once in
    // the action's list.
    const char *secondary;
};

// Some captions in the table look like identifiers, such as "actFile_Custom"; they are compared
// literally, so correcting one in the window means changing the row here too.
TEST_F(PreviewWindow, ActionsCarryTheirCaptionsHintsAndShortcuts)
{
    const ActionCase cases[] = {
        {"actnFile_Print", "File", "打印(&P)...", "打印报表", "Alt+P", "Alt+P"},
        {"actnFile_Options", "File", "actnFile_Options", "页面设置", "Alt+O", ""},
        {"actnFile_Custom", "File", "actFile_Custom", "用户自定义显示列", "Alt+T", ""},
        {"actnPage_First", "Page", "&First", "第一页", "Alt+Home", ""},
        {"actnPage_Previous", "Page", "&Previous", "上一页", "Alt+PgUp", ""},
        {"actnPage_Next", "Page", "&Next", "下一页", "Alt+PgDown", ""},
        {"actnPage_Last", "Page", "&Last", "最后一页", "Alt+End", ""},
        {"actnZoom_out", "Zoom", "Zoom &Out", "查看缩小(-)", "", "Alt++"},
        {"actnZoom_In", "Zoom", "Zoom &In", "查看放大(+)", "", ""},
        {"actnZoom_PageWidth", "Zoom", "Fit to Page &Width", "调整至页宽", "Alt+W", ""},
        {"actnZoom_Page", "Zoom", "Fit to &Page", "调整至整页", "Alt+F", ""},
        {"actnFile_Exit", "File", "关闭(&C)", "关闭打印预览", "Alt+C", "Alt+C"},
    };
    RunModal([&](TRsPreviewForm *form) {
        for (const ActionCase &c : cases) {
            auto *action = form->findChild<QAction *>(c.name);
            // ASSERT returns from the lambda alone, which works because the lambda returns void;
            // RunModal then still closes the window.
            ASSERT_NE(action, nullptr) << c.name;
            EXPECT_EQ(action->property("Category").toString().toStdString(), c.category) << c.name;
            EXPECT_EQ(S(action->text()), c.caption) << c.name;
            EXPECT_EQ(S(action->toolTip()), c.hint) << c.name;
            EXPECT_EQ(action->property("ShortCut").toString().toStdString(), c.shortcut) << c.name;
            EXPECT_EQ(action->property("SecondaryShortCuts").toString().toStdString(), c.secondary)
                << c.name;
            // Builds the expected list from the two texts. actnFile_Print has Alt+P in both and
            // ends with one entry, actnZoom_out has an empty first text and ends with Alt++ alone,
            // actnZoom_In ends with an empty list.
            QList<QKeySequence> active;
            // Tests the first character, so an empty text adds nothing; parsing it would put an
            // empty key sequence into the list.
            if (*c.shortcut)
                active << QKeySequence::fromString(c.shortcut, QKeySequence::PortableText);
            // Turning one side into std::string makes this a comparison of the characters; two
            // const char pointers would be compared by address.
            if (*c.secondary && std::string(c.secondary) != c.shortcut)
                active << QKeySequence::fromString(c.secondary, QKeySequence::PortableText);
            EXPECT_EQ(action->shortcuts(), active) << c.name;
        }
        // The toolbar shows icons and hints, the two speed buttons their actions' captions.
        for (const char *name : {"actnFile_Options", "actnFile_Custom", "actnPage_First", "actnZoom_Page"}) {
            // The search starts at ToolBar1, so a button of the right name elsewhere in the window
            // would not count. Button names are the action's name with "btn_" in front.
            auto *button = form->ToolBar1->findChild<QToolButton *>(QString("btn_") + name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->defaultAction(), form->findChild<QAction *>(name)) << name;
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            EXPECT_FALSE(button->icon().isNull()) << name;
        }
        EXPECT_EQ(form->SpeedButton1->defaultAction(), form->actnFile_Print);
        EXPECT_EQ(form->SpeedButton1->toolButtonStyle(), Qt::ToolButtonTextOnly);
        EXPECT_EQ(form->SpeedButton2->defaultAction(), form->actnFile_Exit);
        EXPECT_EQ(form->SpeedButton1->width(), 85);
        EXPECT_EQ(form->SpeedButton2->width(), 54);
    });
}

TEST_F(PreviewWindow, ToolbarLabelsSitBesideTheirFieldsAtEveryWidth)
{
    RunModal([&](TRsPreviewForm *form) {
        for (QSize size : {QSize(1920, 1080), QSize(615, 450)}) {
            SCOPED_TRACE(size.width());
            // The window opens maximised, and that state has to be left before resize() so that
            // the requested size can hold.
            form->setWindowState(Qt::WindowNoState);
            form->resize(size);
            Idle();
            // Stops here if the size was not taken, because the checks below would then measure
            // the layout at some other width.
            ASSERT_EQ(form->width(), size.width());
            // Labels and fields may sit in different panels, so their own x positions do not
            // compare. Mapping to the toolbar gives them one common origin.
            auto inBar = [&](QWidget *w) { return QRect(w->mapTo(form->ToolBar1, QPoint(0, 0)), w->size()); };
            // A label as wide as its text, its field right after it ("%" right after the zoom).
            struct Pair {
                QLabel *label;
                // Left and right as they stand on the bar, whichever of them is the field.
                QWidget *left, *right;
            };
            // The zoom pair is the odd one: its field is on the left and the "%" label on the
            // right, while the other two have the label on the left.
            const Pair pairs[] = {{form->edt_page->EditLabel, form->edt_page->EditLabel, form->edt_page},
                                  {form->Label2, form->cmb_zoom, form->Label2},
                                  {form->edt_copies->EditLabel, form->edt_copies->EditLabel, form->edt_copies}};
            // Wide, every item shows; narrow, the zoom group gives way (its keys stay).
            EXPECT_EQ(form->Panel5->isVisibleTo(form), size.width() > 1000);
            for (const Pair &p : pairs) {
                SCOPED_TRACE(S(p.label->text()));
                // At width 615 the zoom group is hidden, so its positions say nothing and the pair
                // is skipped.
                if (!p.label->isVisibleTo(form))
                    continue;
                EXPECT_LE(p.label->width(), p.label->sizeHint().width() + 2);
                // QRect::right() is the last pixel inside the rectangle, so one is added to get
                // the first pixel after it. A label at 10 with width 30 has right() 39; a field
                // starting at 42 leaves a gap of 42 - 40 = 2.
                const int gap = inBar(p.right).left() - (inBar(p.left).right() + 1);
                EXPECT_GE(gap, 0);
                EXPECT_LE(gap, 4);
            }
            // The page total follows the page field.
            EXPECT_LE(inBar(form->lbl_Page).left() - (inBar(form->edt_page).right() + 1), 4);
            // The copies field and the close button stay on the toolbar.
            for (QWidget *w : {static_cast<QWidget *>(form->edt_copies), static_cast<QWidget *>(form->SpeedButton2)}) {
                SCOPED_TRACE(w->objectName().toStdString());
                EXPECT_TRUE(w->isVisibleTo(form));
                EXPECT_GE(inBar(w).left(), 0);
                // right() counts from zero and is inclusive, so the last pixel on the bar is
                // width() - 1.
                EXPECT_LE(inBar(w).right(), form->ToolBar1->width() - 1);
            }
            SavePicture(form, "preview_modal_toolbar_" + std::to_string(size.width()));
        }
    });
}

TEST_F(PreviewWindow, PagingByActionCharacterAndShortcutFollowsTheEnablingRules)
{
    RunModal([&](TRsPreviewForm *form) {
        // The enabled flags are read after Idle(), which lets outstanding updates finish, in the
        // order first, previous, next, last. The page number needs no such wait.
        auto state = [&] {
            Idle();
            return std::vector<bool>{form->actnPage_First->isEnabled(), form->actnPage_Previous->isEnabled(),
                                     form->actnPage_Next->isEnabled(), form->actnPage_Last->isEnabled()};
        };
        auto page = [&] { return form->NDRPreview->CurrentPage(); };
        EXPECT_EQ(state(), (std::vector<bool>{false, false, true, true}));
        form->actnPage_Next->trigger();
        EXPECT_EQ(page(), 2);
        EXPECT_EQ(StatusOf(form), StatusText(2, 5, "100"));
        EXPECT_EQ(S(form->edt_page->text()), "2");
        EXPECT_EQ(state(), (std::vector<bool>{true, true, true, true}));
        form->actnPage_Last->trigger();
        EXPECT_EQ(page(), 5);
        // On the last of five pages the two forward actions go off, the mirror image of page 1.
        EXPECT_EQ(state(), (std::vector<bool>{true, true, false, false}));
        Char(form, 'n');
        EXPECT_EQ(page(), 5) << "no page after the last";
        Char(form, 'p');
        EXPECT_EQ(page(), 4);
        // From page 4, B goes to 1, E to 5, b back to 1 and N on to 2. For paging the case of the
        // letter makes no difference.
        Char(form, 'B');
        EXPECT_EQ(page(), 1);
        Char(form, 'E');
        EXPECT_EQ(page(), 5);
        Char(form, 'b');
        Char(form, 'N');
        EXPECT_EQ(page(), 2);
        form->actnPage_Previous->trigger();
        EXPECT_EQ(page(), 1);
        Char(form, 'P');
        EXPECT_EQ(page(), 1);
        // From here the keys go through the actions' own shortcuts and no longer through the
        // single characters, so both ways to the same page changes are covered.
        Key(form, Qt::Key_PageDown, Qt::AltModifier);
        EXPECT_EQ(page(), 2) << "Alt+PgDn";
        Key(form, Qt::Key_End, Qt::AltModifier);
        EXPECT_EQ(page(), 5) << "Alt+End";
        Key(form, Qt::Key_Home, Qt::AltModifier);
        EXPECT_EQ(page(), 1) << "Alt+Home";
        // A swallowed character selects the texts of the fields.
        Char(form, 'q');
        EXPECT_TRUE(form->edt_page->hasSelectedText());
        EXPECT_TRUE(form->edt_copies->hasSelectedText());
    });
}

TEST_F(PreviewWindow, ZoomStaysWithinTenAndTwoHundred)
{
    RunModal([&](TRsPreviewForm *form) {
        auto zoom = [&] { return form->NDRPreview->ZoomFactor(); };
        // The zoom starts at 100 and each step is 10, so ten characters land exactly on the upper
        // limit of 200.
        for (int i = 0; i < 10; ++i)
            Char(form, '+');
        Idle();
        EXPECT_DOUBLE_EQ(zoom(), 200.0);
        EXPECT_EQ(form->cmb_zoom->text(), "200");
        EXPECT_FALSE(form->actnZoom_In->isEnabled());
        EXPECT_TRUE(form->actnZoom_out->isEnabled());
        Char(form, '+');
        Char(form, '=');
        EXPECT_DOUBLE_EQ(zoom(), 200.0) << "characters are not limited by the actions, the preview is";
        Char(form, '-');
        EXPECT_DOUBLE_EQ(zoom(), 190.0);
        Idle();
        EXPECT_TRUE(form->actnZoom_In->isEnabled());
        form->actnZoom_In->trigger();
        EXPECT_DOUBLE_EQ(zoom(), 200.0);
        // From 200 down to 10 takes (200 - 10) / 10 = 19 steps; the remaining six arrive at the
        // lower limit and must leave it unchanged.
        for (int i = 0; i < 25; ++i)
            Char(form, '-');
        Idle();
        EXPECT_DOUBLE_EQ(zoom(), 10.0);
        EXPECT_FALSE(form->actnZoom_out->isEnabled());
        // Read before the character is sent, so the expected value does not depend on the zoom
        // that the character sets.
        const double width = form->NDRPreview->ZoomPageWidthFactor();
        Char(form, 'w');
        EXPECT_NEAR(zoom(), width, 1e-9);
        // The field shows the zoom rounded to a whole number while the preview keeps the fraction:
        // a factor of 87.6 would read "88".
        EXPECT_EQ(form->cmb_zoom->text(), QString::number(std::lround(zoom())));
        const double whole = form->NDRPreview->ZoomPageFactor();
        form->actnZoom_Page->trigger();
        EXPECT_NEAR(zoom(), whole, 1e-9);
        // The whole page fits the scroll box.
        EXPECT_LE(form->NDRPreview->PageImage().height(), form->ScrollBox1->viewport()->height());
        // The status bar shows the print scale, not the view zoom.
        EXPECT_EQ(StatusOf(form), StatusText(1, 5, "100"));
    });
}

// Unlike the paging letters, this one depends on its case. The capital has to be tried first,
// because the small letter ends the window.
TEST_F(PreviewWindow, UpperCaseXDoesNotCloseTheWindowLowerCaseXDoes)
{
    RunModal([&](TRsPreviewForm *form) {
        Char(form, 'X');
        EXPECT_TRUE(form->isVisible());
        Char(form, 'x');
        EXPECT_FALSE(form->isVisible());
    });
}

// Alt+C reaches the window as the shortcut of actnFile_Exit, a different way from the character x
// and from Escape.
TEST_F(PreviewWindow, AltCClosesTheWindow)
{
    RunModal([&](TRsPreviewForm *form) {
        Key(form, Qt::Key_C, Qt::AltModifier);
        EXPECT_FALSE(form->isVisible());
    });
}

// The typed text takes effect when the field loses the focus or Enter is pressed. Numbers outside
// the report are pulled to its nearest page, and the field is rewritten to show the page really
// reached.
TEST_F(PreviewWindow, PageFieldGoesToThePageTypedWithinTheReport)
{
    struct Case {
        const char *typed;
        int page;
        const char *field;
    };
    // With five pages, "0" and an empty text end on page 1 and "99" on page 5. "4." goes to page
    // 4, and the field loses the point.
    const Case cases[] = {{"3", 3, "3"}, {"0", 1, "1"}, {"99", 5, "5"}, {"", 1, "1"}, {"4.", 4, "4"}};
    RunModal([&](TRsPreviewForm *form) {
        for (const Case &c : cases) {
            // Last, then previous, gives 5 - 1 = 4 as the starting page.
            form->actnPage_Last->trigger();
            form->actnPage_Previous->trigger();   // page 4: every case changes the page
            if (c.page == 4)
                form->actnPage_First->trigger();
            form->edt_page->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            form->edt_page->selectAll();
            // The field is emptied by a key of its own, because for the empty case keyClicks types
            // nothing and the old number would stay.
            QTest::keyClick(form->edt_page, Qt::Key_Delete);
            QTest::keyClicks(form->edt_page, QString::fromLatin1(c.typed));
            // Leaving the field.
            form->edt_copies->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_EQ(form->NDRPreview->CurrentPage(), c.page) << c.typed;
            EXPECT_EQ(S(form->edt_page->text()), c.field) << c.typed;
        }
        // Enter in the field goes there at once.
        form->edt_page->setFocus(Qt::TabFocusReason);
        form->edt_page->selectAll();
        QTest::keyClicks(form->edt_page, "2");
        // Return acts while the field keeps the focus, and the visibility check makes sure that
        // the key does not close the window as well.
        QTest::keyClick(form->edt_page, Qt::Key_Return);
        EXPECT_EQ(form->NDRPreview->CurrentPage(), 2);
        EXPECT_TRUE(form->isVisible());
    });
}

// The field guards itself at two moments: while typing it refuses characters that would give a bad
// number, and on losing the focus it repairs an empty text. PrintCopies() has a fallback of its
// own for texts that got in another way.
TEST_F(PreviewWindow, CopiesFieldRefusesALeadingZeroAndTurnsEmptyIntoOne)
{
    RunModal([&](TRsPreviewForm *form) {
        auto *copies = form->edt_copies;
        copies->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        copies->selectAll();
        QTest::keyClicks(copies, "0");
        EXPECT_EQ(S(copies->text()), "1") << "0 over the selected text is refused";
        // End is the window's (scroll to the bottom); the caret goes behind the text.
        copies->deselect();
        // With the caret behind the "1", the zero is no longer the leading digit and is accepted,
        // giving "10".
        copies->setCursorPosition(1);
        QTest::keyClicks(copies, "0");
        EXPECT_EQ(S(copies->text()), "10");
        QTest::keyClicks(copies, "a-");
        EXPECT_EQ(S(copies->text()), "10") << "no other characters";
        copies->selectAll();
        // Emptying the field is allowed while it has the focus, otherwise a new number could not
        // be typed; the "1" comes back on leaving it.
        QTest::keyClick(copies, Qt::Key_Backspace);
        EXPECT_EQ(S(copies->text()), "");
        QTest::keyClicks(copies, "0");
        EXPECT_EQ(S(copies->text()), "") << "an empty field is all selected";
        form->edt_page->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(S(copies->text()), "1");
        EXPECT_EQ(form->PrintCopies(), 1);
        // setText() goes past the key filter, which is how the "x" below can get into the field at
        // all. PrintCopies() then returns 1.
        copies->setText("7");
        EXPECT_EQ(form->PrintCopies(), 7);
        copies->setText("x");
        EXPECT_EQ(form->PrintCopies(), 1);
    });
}

TEST_F(PreviewWindow, KeysScrollThePageAndMoveOnAtItsEdges)
{
    RunModal([&](TRsPreviewForm *form) {
        QScrollBar *v = form->ScrollBox1->verticalScrollBar();
        // At 150 percent the page has to be higher than the scroll box, so that top and bottom are
        // different positions.
        form->NDRPreview->SetZoomFactor(150);
        QApplication::processEvents();
        // With a range of 0, value and maximum would be equal everywhere, and the checks for top
        // and bottom would pass without any scrolling.
        ASSERT_GT(v->maximum(), 0) << "the page is taller than the scroll box";
        auto page = [&] { return form->NDRPreview->CurrentPage(); };
        Key(form, Qt::Key_End);
        EXPECT_EQ(v->value(), v->maximum());
        Key(form, Qt::Key_Home);
        EXPECT_EQ(v->value(), 0);
        Key(form, Qt::Key_Down);
        EXPECT_EQ(v->value(), v->singleStep());
        Key(form, Qt::Key_Up);
        EXPECT_EQ(v->value(), 0);
        Key(form, Qt::Key_Up);
        EXPECT_EQ(page(), 1);
        // PgDn walks down the page, then on to the top of the next one.
        int steps = 0;
        // The number of PgDn presses depends on the height of the view, so the loop runs until the
        // page changes. The limit of 20 ends it if that does not happen, and the check behind it
        // then fails.
        while (page() == 1 && steps++ < 20)
            Key(form, Qt::Key_PageDown);
        EXPECT_EQ(page(), 2);
        EXPECT_EQ(v->value(), 0);
        // PgUp at the top: the previous page, at its bottom.
        Key(form, Qt::Key_PageUp);
        EXPECT_EQ(page(), 1);
        EXPECT_EQ(v->value(), v->maximum());
        // Ctrl+Down at the bottom goes on to the next page; plain Down does not.
        Key(form, Qt::Key_Down);
        EXPECT_EQ(page(), 1);
        // The plain Down just before has left page 1 at its bottom, which is the position where
        // Ctrl+Down turns the page.
        Key(form, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_EQ(page(), 2);
        EXPECT_EQ(v->value(), 0);
        // The mirror case: at the top of page 2 it goes back to page 1 and lands at the bottom, so
        // moving up continues where the earlier page ends.
        Key(form, Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(page(), 1);
        EXPECT_EQ(v->value(), v->maximum());
        // Shift+PgDn is not the window's.
        Key(form, Qt::Key_Home);
        Key(form, Qt::Key_PageDown, Qt::ShiftModifier);
        EXPECT_EQ(v->value(), 0);
        // The wheel scrolls one line.
        QWheelEvent wheel(QPointF(50, 50), form->ScrollBox1->viewport()->mapToGlobal(QPointF(50, 50)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // An angle delta of -120 is one notch of a usual wheel towards the user. It goes to the
        // viewport, where a scroll area receives its wheel events, and starts from position 0, so
        // the value afterwards is the distance scrolled.
        QApplication::sendEvent(form->ScrollBox1->viewport(), &wheel);
        EXPECT_EQ(v->value(), v->singleStep());
        // Horizontal keys need Ctrl.
        form->NDRPreview->SetZoomFactor(200);
        QApplication::processEvents();
        QScrollBar *h = form->ScrollBox1->horizontalScrollBar();
        // On a wide screen the page may fit even at 200 percent; there is then no horizontal range
        // and these keys have nothing to move.
        if (h->maximum() > 0) {
            Key(form, Qt::Key_Right, Qt::ControlModifier);
            // min() covers a range shorter than one step, where the bar stops at its end.
            EXPECT_EQ(h->value(), std::min(h->maximum(), h->singleStep()));
            Key(form, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
            // Adding Shift moves by the width of the box on top of the step already made. With a
            // step of 20, a width of 800 and a maximum of 300, the bar goes to 20 and then stops
            // at 300.
            EXPECT_EQ(h->value(), std::min(h->maximum(), h->singleStep() + form->ScrollBox1->width()));
            // The same two moves backwards. In that example, 300 less 800 stops at 0 and the
            // single step leaves it there.
            Key(form, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
            Key(form, Qt::Key_Left, Qt::ControlModifier);
            EXPECT_EQ(h->value(), 0);
        }
    });
}

// Every paging action is off, and the characters and keys that would turn a page at its edge find
// no neighbour, so page 1 has to stay.
TEST_F(PreviewOnePage, OnAOnePageReportNothingPages)
{
    RunModal([&](TRsPreviewForm *form) {
        Idle();
        EXPECT_FALSE(form->actnPage_First->isEnabled());
        EXPECT_FALSE(form->actnPage_Previous->isEnabled());
        EXPECT_FALSE(form->actnPage_Next->isEnabled());
        EXPECT_FALSE(form->actnPage_Last->isEnabled());
        for (char c : {'n', 'p'})
            Char(form, c);
        Key(form, Qt::Key_End);
        Key(form, Qt::Key_PageDown);
        Key(form, Qt::Key_Home);
        Key(form, Qt::Key_PageUp);
        EXPECT_EQ(form->NDRPreview->CurrentPage(), 1);
        EXPECT_EQ(S(form->lbl_Page->text()), "共 1页");
    });
}

TEST_F(PreviewWindow, TheConfigurationDecidesUserColumnsAndCopies)
{
    const std::string dir = test::ScratchDir("preview_window_configs");
    struct Case {
        const char *xml;   // nullptr: no configuration file
        // What the window is expected to allow: choosing user columns, and changing the number of
        // copies.
        bool custom, copies;
    };
    // Without a file both are allowed. RvPosition allows neither. RvCustom allows copies, and user
    // columns as well when its DataView band holds a DataField.
    const Case cases[] = {
        {nullptr, true, true},
        {"<Report Type=\"RvPosition\"><Band Name=\"P\"/></Report>", false, false},
        {"<Report Type=\"RvCustom\"><Band Type=\"DataView\"><DataField Field=\"A\"/></Band></Report>", true, true},
        {"<Report Type=\"RvCustom\"><Band Type=\"DataView\"/></Report>", false, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The same report serves all cases, so the path set by the case before has to go or the
        // case without a file would use it.
        report_->ConfigFile.clear();
        if (c.xml) {
            // The counter gives each configuration a file of its own and then labels the failures:
            // 0 for the case without a file, 1 to 3 for the others.
            report_->ConfigFile = dir + "/c" + std::to_string(n++) + ".xml";
            // The declared encoding needs no conversion here, since these texts are plain ASCII
            // and have the same bytes in GBK.
            test::WriteFile(report_->ConfigFile, std::string("<?xml version=\"1.0\" encoding=\"GBK\"?>\n") + c.xml);
        }
        test::drivers::BuildPagedReport(*report_, pages_);   // every run closes the project
        report_->PrintConfig.Valid = true;
        // Different from the default of 1, so the field must have taken it from the configuration.
        // It shows even in the RvPosition case, where the field is disabled.
        report_->PrintConfig.Copies = 3;
        RunModal([&](TRsPreviewForm *form) {
            EXPECT_EQ(form->FCustomColumns, c.custom) << n;
            EXPECT_EQ(form->actnFile_Custom->isEnabled(), c.custom) << n;
            EXPECT_EQ(form->panelCopies->isEnabled(), c.copies) << n;
            EXPECT_EQ(form->edt_copies->isEnabled(), c.copies) << n;
            EXPECT_EQ(S(form->edt_copies->text()), "3") << "the configured copies";
        });
    }
}

// ---- The embedded window -------------------------------------------------------------------

class EmbeddedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<QWidget>();
        host_->setObjectName("Host");
        host_->resize(900, 640);
        // The holder is smaller than the host and offset within it, so a window docked into the
        // wrong one of the two would show in its parent and size.
        auto *holder = new QWidget(host_.get());
        holder->setObjectName("PreviewHolder");
        holder->setGeometry(20, 30, 700, 500);
        holder_ = holder;
        // A child widget counts as visible only when its ancestors are shown, so the host has to
        // be on screen before the tests ask for visibility.
        host_->show();
        auto report = std::make_unique<report::TRvReport>();
        ASSERT_TRUE(report->Project && report->NDRWriter);
        test::drivers::BuildPagedReport(*report, 4);
        report->Preview = true;
        report->SetPreviewParent(holder_);
        report->SetEmbeddedPreview(true);
        // Released after the assertions, so that the unique_ptr still frees the report if one of
        // them stops the set-up.
        report_ = report.release();   // the window takes it over
    }
    void TearDown() override
    {
        // Destroying the host destroys the holder, the docked window and, through the window, its
        // report. report_ is therefore not deleted here. If a test has reset the host already,
        // this does nothing.
        host_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(RsPreviewFormEx, nullptr);
        EXPECT_TRUE(AnotherReportCanBeMade()) << "the window's report is freed with it";
    }

    std::unique_ptr<QWidget> host_;
    // Belongs to host_ as its child and is gone once the host is reset.
    QWidget *holder_ = nullptr;
    // A plain pointer without ownership. It must not be used after the window has been destroyed
    // or has been given another report.
    report::TRvReport *report_ = nullptr;
};

TEST_F(EmbeddedWindow, DocksIntoTheHostControlWithoutToolbarAndHandsBackItsPrintMethod)
{
    report_->ReportTitle = "嵌入";
    ASSERT_TRUE(output::ShowReportPreviewEmbedded(*report_));
    TRsPreviewFormEx *form = RsPreviewFormEx;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parentWidget(), holder_);
    EXPECT_FALSE(form->isWindow());
    EXPECT_TRUE(form->isVisible());
    // Geometry is relative to the parent, so the window starts at 0,0 of the holder although the
    // holder itself sits at 20,30.
    EXPECT_EQ(form->geometry(), QRect(0, 0, 700, 500));
    EXPECT_EQ(S(form->windowTitle()), "报表预览  -- [ 嵌入 ]");
    EXPECT_FALSE(form->Panel1->isVisible());
    EXPECT_FALSE(form->sbarMain->isVisible());
    EXPECT_EQ(form->FReport, report_);
    EXPECT_EQ(form->NDRPreview->Pages(), 4);
    EXPECT_EQ(form->NDRPreview->CurrentPage(), 1);
    EXPECT_EQ(S(form->edt_page->text()), "1") << "hidden controls go on being updated";
    // The report receives the window's print method as a pair of object and code; comparing Data
    // ties the pair to this window and not to some other one.
    EXPECT_EQ(report_->PrintEvent.Data, form->PrintMethod().Data);
    EXPECT_NE(report_->PrintEvent.Code, nullptr);
    EXPECT_FALSE(report_->Project->Active()) << "closed as soon as the pages show";
    EXPECT_EQ(output::RvStatusForm, nullptr) << "no progress window";
    EXPECT_FALSE(AnotherReportCanBeMade()) << "the window's report is the one complete object";
    // The window does not follow later size changes of the host control.
    holder_->resize(600, 400);
    EXPECT_EQ(form->size(), QSize(700, 500));
    // The holder gets its old size back, so that the picture taken below shows the window filling
    // it.
    holder_->resize(700, 500);
    // Keys and shortcuts still work in the docked window.
    form->ScrollBox1->setFocus();
    Char(form, 'n');
    EXPECT_EQ(form->NDRPreview->CurrentPage(), 2);
    Key(form, Qt::Key_End, Qt::AltModifier);
    EXPECT_EQ(form->NDRPreview->CurrentPage(), 4);
    Key(form, Qt::Key_Home, Qt::AltModifier);
    SavePicture(host_.get(), "preview_embedded");
    // Destroying the host control destroys the window and its report.
    QPointer<TRsPreviewFormEx> alive(form);
    // After this line form, holder_ and report_ all dangle; the checks that follow use the
    // QPointer, the global and a fresh report.
    host_.reset();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(RsPreviewFormEx, nullptr);
    EXPECT_TRUE(AnotherReportCanBeMade());
}

TEST_F(EmbeddedWindow, EscClosesAndFreesTheWindowAndItsReport)
{
    ASSERT_TRUE(output::ShowReportPreviewEmbedded(*report_));
    // A plain pointer could not tell whether the window is gone; the QPointer becomes null when it
    // is destroyed.
    QPointer<TRsPreviewFormEx> form(RsPreviewFormEx);
    form->ScrollBox1->setFocus();
    Key(form, Qt::Key_Escape);
    // Carries out a deletion that was put off with deleteLater(); without it the window could
    // still exist after the key was handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(RsPreviewFormEx, nullptr);
    EXPECT_EQ(holder_->findChildren<TRsPreviewFormEx *>().size(), 0);
    EXPECT_TRUE(AnotherReportCanBeMade());
}

TEST_F(EmbeddedWindow, ARerunKeepsWindowAndReportAndTakesTheNewStream)
{
    ASSERT_TRUE(output::ShowReportPreviewEmbedded(*report_));
    TRsPreviewFormEx *form = RsPreviewFormEx;
    // Kept for its address alone. The rerun replaces the stream, so this pointer is compared later
    // and not followed.
    pack::TRvPageStream *first = form->NDRPreview->PageStream;
    // Page 3 does not exist in the two-page report that follows, so the later check for page 1
    // proves that the position was reset and not carried over.
    form->NDRPreview->RenderPage(3);
    // As a preparation does: the project closed, the layout built again.
    test::drivers::BuildPagedReport(*report_, 2);
    ASSERT_TRUE(output::ShowReportPreviewEmbedded(*report_));
    EXPECT_EQ(form->NDRPreview->Pages(), 2);
    EXPECT_EQ(RsPreviewFormEx, form);
    EXPECT_EQ(form->FReport, report_);
    EXPECT_EQ(form->NDRPreview->PageStream, report_->NDRWriter->Stream());
    EXPECT_NE(form->NDRPreview->PageStream, first);
    EXPECT_EQ(form->NDRPreview->CurrentPage(), 1);
    EXPECT_EQ(form->parentWidget(), holder_);
    EXPECT_EQ(form->geometry(), QRect(0, 0, 700, 500));
}

TEST_F(EmbeddedWindow, SetReportFreesADifferentReportOnly)
{
    ASSERT_TRUE(output::ShowReportPreviewEmbedded(*report_));
    TRsPreviewFormEx *form = RsPreviewFormEx;
    // Passing the report already held must change nothing. Freeing it first would leave the window
    // with a pointer to a destroyed object.
    form->SetReport(report_);
    EXPECT_EQ(form->FReport, report_);
    EXPECT_FALSE(AnotherReportCanBeMade());
    // A stand-in without parts: the one held before goes.
    auto *other = new report::TRvReport();
    EXPECT_EQ(other->Project, nullptr);
    // Frees the first report, so report_ dangles from here on, and gives `other` to the window,
    // which frees it in TearDown. The connection name becomes free because `other` never held it.
    form->SetReport(other);
    EXPECT_EQ(form->FReport, other);
    EXPECT_TRUE(AnotherReportCanBeMade());
}

TEST_F(PreviewWindow, ACopiesTextThatIsNoNumberStopsPageSetupWithTheConversionError)
{
    report_->ConfigFile = test::ScratchDir("preview_window_copies") + "/report.xml";
    test::WriteFile(report_->ConfigFile, "<Report Type=\"RvModel\" Name=\"X\"/>");
    RunModal([&](TRsPreviewForm *form) {
        // Set by code while the field does not lose the focus, so the repair of an empty text to
        // "1" does not step in and the empty text reaches the conversion.
        form->edt_copies->setText("");
        std::string shown;
        bool setupShown = false;
        // The handler has to be in place before the action is triggered, since the message box
        // holds up trigger() until someone clicks it.
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            EXPECT_EQ(S(box->windowTitle()), "提示");
            shown = S(box->text());
            box->button(QMessageBox::Ok)->click();
        }, form);
        // A modal setup window would hold up trigger() in the same way, so code after it could not
        // see the window while it is open. The timer keeps firing during that time and notes it.
        // Being declared after the variables its handler captures, it is destroyed before them.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // inherits() compares the class by its name, so the setup window's header is not
            // needed here.
            if (QApplication::activeModalWidget() &&
                QApplication::activeModalWidget()->inherits("quillmark::output::TRsSetupForm"))
                setupShown = true;
        });
        watch.start(5);
        form->actnFile_Options->trigger();
        EXPECT_FALSE(shown.empty());
        EXPECT_FALSE(setupShown);
        EXPECT_EQ(form->NDRPreview->Pages(), 5) << "nothing ran again";
    });
}


// Keys as X11 sends them: Tab, Shift+Tab and Delete carry the texts "\t" and "\x7f".
void SendKey(QWidget *to, Qt::Key key, const char *text, Qt::KeyboardModifiers mods = Qt::NoModifier,
             quint64 timestamp = 0)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, QString::fromLatin1(text));
    press.setTimestamp(timestamp);
    // sendEvent() delivers the press at once to the given widget, and Qt offers it to the parents
    // in turn for as long as nobody accepts it.
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, QString::fromLatin1(text));
    release.setTimestamp(timestamp);
    QApplication::sendEvent(to, &release);
    // Lets focus changes caused by the key settle before the caller looks at them.
    QApplication::processEvents();
}

TEST_F(PreviewWindow, TabShiftTabAndDeleteWithTheirX11TextsWorkInTheFields)
{
    RunModal([&](TRsPreviewForm *form) {
        for (output::TPreviewEdit *edit : {form->edt_page, form->edt_copies}) {
            SCOPED_TRACE(edit->objectName().toStdString());
            edit->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            ASSERT_TRUE(edit->hasFocus());
            edit->setText("12");
            // Without a selection, Delete removes one character: "12" with the caret at 0 becomes
            // "2". With the text still selected it would empty the field.
            edit->deselect();
            edit->setCursorPosition(0);
            SendKey(edit, Qt::Key_Delete, "\x7f");
            EXPECT_EQ(S(edit->text()), "2") << "Delete deletes the character after the caret";
            SendKey(edit, Qt::Key_Tab, "\t");
            EXPECT_FALSE(edit->hasFocus()) << "Tab moves the focus on";
            // The key back has to go to whichever widget received the focus, as sendEvent() does
            // not look for the focused one.
            QWidget *next = QApplication::focusWidget();
            ASSERT_NE(next, nullptr);
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, and not as Key_Tab with
            // Shift.
            SendKey(next, Qt::Key_Backtab, "\t", Qt::ShiftModifier);
            EXPECT_TRUE(edit->hasFocus()) << "Shift+Tab moves it back";
            EXPECT_EQ(S(edit->text()), "2") << "no control character is typed";
        }
    });
}

TEST_F(PreviewWindow, EveryKeyPressActsOnceEvenAtTheAddressOfTheLastOne)
{
    RunModal([&](TRsPreviewForm *form) {
        form->edt_page->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // Two presses of "n" in the same storage: the first at the page field, the second at
        // the window (an ancestor of the field), as a host's or X11's next event may be.
        std::optional<QKeyEvent> press;
        for (quint64 timestamp : {1000u, 1100u}) {
            // emplace() destroys the old event and builds the new one in the same storage, so both
            // have the same address. A window that recognised a handled event by its address alone
            // would drop the second press.
            press.emplace(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
            // The differing timestamps are what tells the two presses apart.
            press->setTimestamp(timestamp);
            QApplication::sendEvent(timestamp == 1000u ? static_cast<QWidget *>(form->edt_page)
                                                       : static_cast<QWidget *>(form),
                                    &*press);
        }
        EXPECT_EQ(form->NDRPreview->CurrentPage(), 3) << "two presses, two pages on";
        // One press that the field leaves to its parents acts once.
        form->ScrollBox1->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // The press starts at the viewport and passes through several ancestors up to the window,
        // yet it may turn just one page: from 3 to 4.
        SendKey(form->ScrollBox1->viewport(), Qt::Key_N, "n", Qt::NoModifier, 1200);
        EXPECT_EQ(form->NDRPreview->CurrentPage(), 4);
    });
}

TEST_F(PreviewWindow, EveryPageChangeShowsTheTopOfThePage)
{
    struct Case {
        const char *how;
        std::function<void(TRsPreviewForm *)> change;
        int page;   // shown afterwards, from page 3
    };
    // Returns a function that types the given text and presses Return. The pointer is captured by
    // value and refers to a string literal, so it stays valid after typed() has returned.
    auto typed = [](const char *text) {
        return [text](TRsPreviewForm *form) {
            form->edt_page->setFocus(Qt::OtherFocusReason);
            form->edt_page->selectAll();
            QTest::keyClicks(form->edt_page, QString::fromLatin1(text));
            QTest::keyClick(form->edt_page, Qt::Key_Return);
        };
    };
    const Case cases[] = {
        {"next", [](TRsPreviewForm *f) { f->actnPage_Next->trigger(); }, 4},
        {"previous", [](TRsPreviewForm *f) { f->actnPage_Previous->trigger(); }, 2},
        {"first", [](TRsPreviewForm *f) { f->actnPage_First->trigger(); }, 1},
        {"last", [](TRsPreviewForm *f) { f->actnPage_Last->trigger(); }, 5},
        {"character n", [](TRsPreviewForm *f) { Char(f, 'n'); }, 4},
        {"character p", [](TRsPreviewForm *f) { Char(f, 'p'); }, 2},
        {"typed page", typed("5"), 5},
    };
    RunModal([&](TRsPreviewForm *form) {
        QScrollBar *v = form->ScrollBox1->verticalScrollBar();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.how);
            // Every case starts from page 3 of 5, the middle, where a move in either direction is
            // possible.
            form->NDRPreview->RenderPage(3);
            form->ScrollBox1->setFocus(Qt::OtherFocusReason);
            Idle();
            ASSERT_GT(v->maximum(), 0) << "the page is taller than the view";
            // Starting at the bottom gives the check for 0 its meaning: had the view been at the
            // top already, it would pass without the page change doing anything.
            v->setValue(v->maximum());
            c.change(form);
            Idle();
            EXPECT_EQ(form->NDRPreview->CurrentPage(), c.page);
            EXPECT_EQ(v->value(), 0);
        }
        // Zooming keeps the place on the page.
        v->setValue(v->maximum() / 2);
        const int place = v->value();
        ASSERT_GT(place, 0);
        // 100 is the zoom already in force, so the scroll range stays the same and the position
        // can be compared exactly.
        form->NDRPreview->SetZoomFactor(100.0);
        EXPECT_EQ(v->value(), place);
    });
}

TEST_F(PreviewWindow, AtFitPageTheWholePageShowsWithoutScrollBars)
{
    RunModal([&](TRsPreviewForm *form) {
        for (QSize size : {QSize(0, 0), QSize(615, 450), QSize(1090, 622), QSize(700, 900), QSize(1920, 1080),
                           QSize(640, 1000), QSize(1000, 640)})
          for (double from : {150.0, 10.0}) {   // with scroll bars and without
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " from " +
                         std::to_string(from));
            // The 0 by 0 entry stands for the window as it opened, maximised; the other sizes
            // first leave that state.
            if (!size.isNull()) {
                form->setWindowState(Qt::WindowNoState);
                form->resize(size);
            }
            // Scroll bars take room from the view, so a fit worked out while they show starts from
            // a smaller area than one worked out without them. Both starting points have to end
            // with the whole page in view.
            form->NDRPreview->SetZoomFactor(from);
            Idle();
            form->actnZoom_Page->trigger();
            Idle();
            QScrollBar *v = form->ScrollBox1->verticalScrollBar();
            QScrollBar *h = form->ScrollBox1->horizontalScrollBar();
            EXPECT_EQ(v->maximum(), 0);
            EXPECT_EQ(h->maximum(), 0);
            // Checked besides the range, because a bar can be on screen even when it has nothing
            // to scroll.
            EXPECT_FALSE(v->isVisible());
            EXPECT_FALSE(h->isVisible());
        }
    });
}

TEST_F(PreviewWindow, OnlyTheFocusedFieldShowsItsSelection)
{
    // Looks at the painted pixels, since hasSelectedText() is true for both fields and cannot tell
    // whether a selection is drawn. One pixel in the exact highlight colour is enough, and both
    // palette groups are tried because an unfocused widget may be painted with the inactive one.
    const auto highlighted = [](QWidget *w) {
        const QImage image = w->grab().toImage();
        const QColor marks[] = {QApplication::palette().color(QPalette::Active, QPalette::Highlight),
                                QApplication::palette().color(QPalette::Inactive, QPalette::Highlight)};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                for (const QColor &mark : marks)
                    if (image.pixelColor(x, y) == mark)
                        return true;
        return false;
    };
    RunModal([&](TRsPreviewForm *form) {
        for (output::TPreviewEdit *focused : {form->edt_page, form->edt_copies}) {
            // Each field takes its turn as the focused one, so the result cannot depend on which
            // of the two it is.
            output::TPreviewEdit *other = focused == form->edt_page ? form->edt_copies : form->edt_page;
            focused->setFocus(Qt::OtherFocusReason);
            Idle();
            Char(form, 'q');   // swallowed: all field texts are selected
            ASSERT_TRUE(focused->hasSelectedText());
            // Both fields must really hold a selection, otherwise the missing highlight in the
            // unfocused one would prove nothing.
            ASSERT_TRUE(other->hasSelectedText());
            EXPECT_TRUE(highlighted(focused)) << focused->objectName().toStdString();
            EXPECT_FALSE(highlighted(other)) << other->objectName().toStdString();
        }
    });
}
