// The preview windows' controls: the toolbar strip with its panels, buttons and labelled edits,
// the twelve actions with their icons and shortcuts, the page view and the status bar; creation
// and destruction of the screen preview and the printer.
#include "output/RvFormPreviewModal.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "classlib/Gbk.h"
#include "output/ChineseUi.h"
#include "output/RvPrinter.h"
#include "pack/RenderPreview.h"

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;

namespace {

constexpr const char *PrintFailedText = "打印时发生错误，请检查打印机！";

// The size is in pixels, not points, so the text keeps its height at any screen resolution and
// stays in step with the strip's fixed pixel heights. The callers below pass 12 and 13.
QFont FontOf(const char *family, int pixelHeight)
{
    QFont font(toQString(family));
    font.setPixelSize(pixelHeight);
    return font;
}

// Toolbar icons, 17 pixels wide: the style's where it has one, else a small drawing.
QIcon DrawnIcon(int kind)
{
    // A new pixmap has undefined contents, so it is cleared to transparent first. A kind without a
    // drawing then gives an icon with nothing on it.
    QPixmap pixmap(17, 17);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 120), 1.6));
    switch (kind) {
    case 5:   // zoom out: a lens with a minus
    case 6:   // zoom in: a lens with a plus
        // The circle spans 2 to 12 both ways, so its centre is (7, 7). The bar from 4.5 to 9.5 at
        // height 7 is the minus, and kind 6 adds an upright bar of the same length through the
        // same centre.
        p.drawEllipse(QRectF(2, 2, 10, 10));
        p.drawLine(QPointF(11, 11), QPointF(15.5, 15.5));
        p.drawLine(QPointF(4.5, 7), QPointF(9.5, 7));
        if (kind == 6)
            p.drawLine(QPointF(7, 4.5), QPointF(7, 9.5));
        break;
    case 7:   // page width: a page with a double arrow across it
        // The outline runs from 3.5 to 13.5 across and from 1.5 to 15.5 down, which centres it on
        // 8.5, the middle of 17 pixels. The arrow lies on that middle line and ends at 1 and 16,
        // outside the page on both sides.
        p.drawRect(QRectF(3.5, 1.5, 10, 14));
        p.drawLine(QPointF(1, 8.5), QPointF(16, 8.5));
        p.drawLine(QPointF(1, 8.5), QPointF(3.5, 6));
        p.drawLine(QPointF(1, 8.5), QPointF(3.5, 11));
        p.drawLine(QPointF(16, 8.5), QPointF(13.5, 6));
        p.drawLine(QPointF(16, 8.5), QPointF(13.5, 11));
        break;
    case 8:   // whole page
        p.drawRect(QRectF(3.5, 1.5, 10, 14));
        p.drawLine(QPointF(5.5, 5), QPointF(11.5, 5));
        p.drawLine(QPointF(5.5, 8), QPointF(11.5, 8));
        p.drawLine(QPointF(5.5, 11), QPointF(9.5, 11));
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

// The index is the icon number handed to makeAction. Numbers 5 to 8 reach DrawnIcon through the
// default case; so would an unknown number, which then gets an empty icon.
QIcon ActionIcon(QWidget *window, int index)
{
    QStyle *style = window->style();
    switch (index) {
    case 0: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 9: return style->standardIcon(QStyle::SP_FileDialogListView);
    case 1: return style->standardIcon(QStyle::SP_MediaSkipBackward);
    case 2: return style->standardIcon(QStyle::SP_MediaSeekBackward);
    case 3: return style->standardIcon(QStyle::SP_MediaSeekForward);
    case 4: return style->standardIcon(QStyle::SP_MediaSkipForward);
    case 34: return style->standardIcon(QStyle::SP_DialogCloseButton);
    default: return DrawnIcon(index);
    }
}

} // namespace

// ---- TPreviewEdit ---------------------------------------------------------------------------

TPreviewEdit::TPreviewEdit(QWidget *parent) : QLineEdit(parent)
{
    // A new field has no focus yet, so it starts with its selection hidden; focusInEvent brings it
    // out.
    ShowSelection(false);
    UseChineseContextMenu(this);
}

void TPreviewEdit::ShowSelection(bool shown)
{
    // The window selects the texts of all its fields; like the class library's edits, only the
    // focused one shows it. Unfocused, the selection is drawn in the field's own colours.
    QPalette colours = palette();
    // The normal colours come from the parent, not from the field: after ShowSelection(false) the
    // field's own highlight equals its background, so the real highlight colour can no longer be
    // read there. Without a parent the application's palette is used.
    const QPalette normal = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    colours.setColor(QPalette::Highlight, shown ? normal.color(QPalette::Highlight)
                                                : normal.color(QPalette::Base));
    colours.setColor(QPalette::HighlightedText, shown ? normal.color(QPalette::HighlightedText)
                                                      : normal.color(QPalette::Text));
    setPalette(colours);
}

void TPreviewEdit::focusInEvent(QFocusEvent *event)
{
    // The colours are back before the base class handles the event, so a selection it makes or
    // repaints on gaining focus is visible at once.
    ShowSelection(true);
    QLineEdit::focusInEvent(event);
}

void TPreviewEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class finishes the focus change first. Exited comes last because its handlers may
    // rewrite the text or render another page.
    QLineEdit::focusOutEvent(event);
    ShowSelection(false);
    // Losing the focus to another window, to a popup such as the field's own context menu, or to a
    // menu bar does not count as leaving the field, since editing goes on afterwards. Without this
    // test, opening the context menu would already act on a half typed page number.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
        reason != Qt::MenuBarFocusReason)
        emit Exited(this);
}

// ---- TRsPreviewFormBase: layout ---------------------------------------------------------

TRsPreviewFormBase::TRsPreviewFormBase(QWidget *owner, const char *designCaption,
                                       int designWidth, int designHeight)
    : QWidget(owner, Qt::Window)
{
    // The order matters. FormCreate attaches the preview to ScrollBox1 and its zoom handler writes
    // into cmb_zoom, so the controls must exist first. The event filter goes in last because it
    // works with both the controls and NDRPreview.
    BuildControls(designCaption, designWidth, designHeight);
    FormCreate(this);
    // KeyPreview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

TRsPreviewFormBase::~TRsPreviewFormBase()
{
    // The filter comes off before FormDestroy deletes the preview, because a key arriving in
    // between would lead eventFilter to FormKeyDown, which reads NDRPreview. The child widgets are
    // still alive at this point; QWidget's destructor deletes them afterwards.
    qApp->removeEventFilter(this);
    FormDestroy(this);
}

// Builds the strip, the page area and the status bar, then the actions, and only then the toolbar
// items, because the buttons take their text, icon and enabled state from the actions. The widgets
// get a parent, so Qt deletes them with the window.
void TRsPreviewFormBase::BuildControls(const char *designCaption, int designWidth,
                                       int designHeight)
{
    setWindowTitle(toQString(designCaption));
    resize(designWidth, designHeight);
    setFont(FontOf("Microsoft Sans Serif", 12));
    // Changing the flags of a visible window hides it, so this belongs before the first show. The
    // flags from the constructor are kept and only added to.
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    auto *panel1 = new QFrame(this);
    panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel1->setFixedHeight(32);
    Panel1 = panel1;
    Panel1->setObjectName("Panel1");
    auto *panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(1, 1, 1, 1);
    panel1Layout->setSpacing(0);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName("Panel2");
    panel1Layout->addWidget(Panel2);
    auto *panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the spare height of the 32 pixel strip, so the 25 pixel toolbar sits at
    // its lower edge.
    panel2Layout->addStretch(1);
    ToolBar1 = new QToolBar(Panel2);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setFixedHeight(25);
    ToolBar1->setIconSize(QSize(17, 17));
    ToolBar1->setFont(FontOf("宋体", 12));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setStyleSheet("QToolBar { border: 0px; spacing: 1px; }");
    panel2Layout->addWidget(ToolBar1);

    main->addWidget(Panel1);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    // Both roles get the same grey, so the surround of the page looks the same whether a widget
    // fills itself with Dark or with Window.
    QPalette grey = ScrollBox1->palette();
    grey.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    ScrollBox1->setPalette(grey);
    ScrollBox1->setAutoFillBackground(true);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    // With tracking on, the page moves while a slider is being dragged, not just when it is let
    // go.
    ScrollBox1->verticalScrollBar()->setTracking(true);
    ScrollBox1->horizontalScrollBar()->setTracking(true);
    // Stretch 1 gives the page area the height left over by the fixed strip and the status bar.
    main->addWidget(ScrollBox1, 1);

    sbarMain = new QStatusBar(this);
    sbarMain->setObjectName("sbarMain");
    sbarMain->setSizeGripEnabled(false);
    main->addWidget(sbarMain);

    // ---- actions
    ActionList1 = new QObject(this);
    ActionList1->setObjectName("ActionList1");
    // The member is taken by reference and filled here, so its pointer is valid once the call
    // returns; the connections and toolbar items below rely on that. An icon of -1 means none.
    auto makeAction = [this](QAction *&action, const char *name, const char *category,
                             const char *caption, const char *hint, QKeySequence shortcut,
                             QKeySequence secondary, int icon) {
        action = new QAction(toQString(caption), this);
        action->setObjectName(name);
        action->setProperty("Category", QString::fromLatin1(category));
        action->setToolTip(toQString(hint));
        action->setStatusTip(toQString(hint));
        // The secondary shortcut is kept apart (SecondaryShortCuts); it is active as well unless
        // it repeats the primary one, which would make the key ambiguous.
        QList<QKeySequence> keys;
        if (!shortcut.isEmpty())
            keys << shortcut;
        if (!secondary.isEmpty() && secondary != shortcut)
            keys << secondary;
        // Print is given Alt+P twice and ends up with one active key. Zoom out has no primary key,
        // so its list holds just the secondary one. The two properties keep what was passed, even
        // where the list leaves it out.
        action->setShortcuts(keys);
        action->setProperty("ShortCut", shortcut.toString(QKeySequence::PortableText));
        action->setProperty("SecondaryShortCuts", secondary.toString(QKeySequence::PortableText));
        // The window's own keys: docked into a host, they must not reach the host's other
        // controls.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (icon >= 0)
            action->setIcon(ActionIcon(this, icon));
        // A shortcut of this context works in the widgets the action was added to and in their
        // children. Adding it to the window makes the key work wherever the focus is inside; with
        // a toolbar button alone it would need the focus in the toolbar.
        addAction(action);
    };
    const auto alt = [](int key) { return QKeySequence(Qt::ALT | key); };
    makeAction(actnFile_Print, "actnFile_Print", "File", "打印(&P)...", "打印报表",
               alt(Qt::Key_P), alt(Qt::Key_P), -1);
    makeAction(actnFile_Options, "actnFile_Options", "File", "actnFile_Options", "页面设置",
               alt(Qt::Key_O), {}, 0);
    makeAction(actnFile_Custom, "actnFile_Custom", "File", "actFile_Custom", "用户自定义显示列",
               alt(Qt::Key_T), {}, 9);
    makeAction(actnPage_First, "actnPage_First", "Page", "&First", "第一页", alt(Qt::Key_Home), {}, 1);
    makeAction(actnPage_Previous, "actnPage_Previous", "Page", "&Previous", "上一页",
               alt(Qt::Key_PageUp), {}, 2);
    makeAction(actnPage_Next, "actnPage_Next", "Page", "&Next", "下一页", alt(Qt::Key_PageDown), {}, 3);
    makeAction(actnPage_Last, "actnPage_Last", "Page", "&Last", "最后一页", alt(Qt::Key_End), {}, 4);
    makeAction(actnZoom_out, "actnZoom_out", "Zoom", "Zoom &Out", "查看缩小(-)",
               {}, alt(Qt::Key_Plus), 5);
    makeAction(actnZoom_In, "actnZoom_In", "Zoom", "Zoom &In", "查看放大(+)", {}, {}, 6);
    makeAction(actnZoom_PageWidth, "actnZoom_PageWidth", "Zoom", "Fit to Page &Width", "调整至页宽",
               alt(Qt::Key_W), {}, 7);
    makeAction(actnZoom_Page, "actnZoom_Page", "Zoom", "Fit to &Page", "调整至整页",
               alt(Qt::Key_F), {}, 8);
    makeAction(actnFile_Exit, "actnFile_Exit", "File", "关闭(&C)", "关闭打印预览",
               alt(Qt::Key_C), alt(Qt::Key_C), 34);

    // These lambdas drop the checked flag that triggered carries and hand the action to its
    // handler as the sender. With this as context object, the connections end with the window.
    connect(actnFile_Print, &QAction::triggered, this, [this] { actnFile_PrintExecute(actnFile_Print); });
    connect(actnFile_Options, &QAction::triggered, this, [this] { actnFile_OptionsExecute(actnFile_Options); });
    connect(actnFile_Custom, &QAction::triggered, this, [this] { actnFile_CustomExecute(actnFile_Custom); });
    connect(actnPage_First, &QAction::triggered, this, [this] { actnPage_FirstExecute(actnPage_First); });
    connect(actnPage_Previous, &QAction::triggered, this, [this] { actnPage_PreviousExecute(actnPage_Previous); });
    connect(actnPage_Next, &QAction::triggered, this, [this] { actnPage_NextExecute(actnPage_Next); });
    connect(actnPage_Last, &QAction::triggered, this, [this] { actnPage_LastExecute(actnPage_Last); });
    connect(actnZoom_out, &QAction::triggered, this, [this] { actnZoom_outExecute(actnZoom_out); });
    connect(actnZoom_In, &QAction::triggered, this, [this] { actnZoom_InExecute(actnZoom_In); });
    connect(actnZoom_PageWidth, &QAction::triggered, this, [this] { actnZoom_PageWidthExecute(actnZoom_PageWidth); });
    connect(actnZoom_Page, &QAction::triggered, this, [this] { actnZoom_PageExecute(actnZoom_Page); });
    connect(actnFile_Exit, &QAction::triggered, this, [this] { actnFile_ExitExecute(actnFile_Exit); });

    // ---- toolbar items, left to right
    auto panelWith = [this](const char *name) {
        // speedButton and labelledEdit add their widgets through panel->layout(), so a panel has
        // to come from here before it is passed to them.
        auto *panel = new QWidget(ToolBar1);
        panel->setObjectName(name);
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(3);
        // As wide as its contents: the toolbar must not share its spare width out to the
        // panels, where the labels would take it and drift away from their fields.
        panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        return panel;
    };
    auto speedButton = [](QWidget *panel, const char *name, QAction *action, int width) {
        auto *button = new QToolButton(panel);
        button->setObjectName(name);
        // The default action supplies text, tool tip and enabled state and is triggered by a
        // click, so the button needs no connection of its own.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        // The fixed width goes into the panel's size hint, which FitToolbar adds up.
        button->setFixedWidth(width);
        panel->layout()->addWidget(button);
        return button;
    };
    auto labelledEdit = [this](QWidget *panel, const char *name, const char *label, int width,
                               int maxLength, const char *text, QWidget *buddyParent) {
        auto *edit = new TPreviewEdit(panel);
        edit->setObjectName(name);
        edit->EditLabel = new QLabel(toQString(label), buddyParent);
        edit->EditLabel->setObjectName(QString::fromLatin1(name) + "Label");
        // As the label's buddy, the field gets the focus when the label's mnemonic is pressed:
        // Alt+A for the page, Alt+S for the copies.
        edit->EditLabel->setBuddy(edit);
        edit->setFixedWidth(width);
        // The limit is set before the text, which is cut to it. Zero or less leaves Qt's own
        // limit. The page field takes 4 characters, so up to 9999, and the copies field 3, so up
        // to 999.
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        edit->setFont(FontOf("宋体", 13));
        edit->setText(toQString(text));
        panel->layout()->addWidget(edit->EditLabel);
        panel->layout()->addWidget(edit);
        return edit;
    };

    // From here on the order of the calls is the order on the screen. Plain actions get an icon
    // button made by the toolbar; print and close sit in panels because they show text at a fixed
    // width.
    Panel3 = panelWith("Panel3");
    SpeedButton1 = speedButton(Panel3, "SpeedButton1", actnFile_Print, 85);
    ToolBar1->addWidget(Panel3);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actnFile_Options);
    ToolBar1->addAction(actnFile_Custom);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actnPage_First);
    ToolBar1->addAction(actnPage_Previous);
    Panel4 = panelWith("Panel4");
    edt_page = labelledEdit(Panel4, "edt_page", "页面(&A)", 30, 4, "1", Panel4);
    lbl_Page = new QLabel(Panel4);
    lbl_Page->setObjectName("lbl_Page");
    Panel4->layout()->addWidget(lbl_Page);
    ToolBar1->addWidget(Panel4);
    ToolBar1->addAction(actnPage_Next);
    ToolBar1->addAction(actnPage_Last);
    // The zoom group gives way when the toolbar is too narrow for all items (FitToolbar), so
    // that the copies field and the close button stay; its buttons are the window's own, so
    // that hiding them leaves the actions and their keys alone.
    auto zoomButton = [this](QAction *action) {
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName("btn_" + action->objectName());
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(ToolBar1->iconSize());
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // addWidget returns a second action that stands for the button's place in the toolbar.
        // That one is collected for hiding, not the zoom action passed in.
        zoomItems_ << ToolBar1->addWidget(button);
    };
    // This separator belongs to the zoom group and is hidden with it. The one after the group is
    // not collected, so one separator is left between the page buttons and the copies field.
    zoomItems_ << ToolBar1->addSeparator();
    zoomButton(actnZoom_out);
    zoomButton(actnZoom_In);
    Panel5 = panelWith("Panel5");
    cmb_zoom = new TPreviewEdit(Panel5);
    cmb_zoom->setObjectName("cmb_zoom");
    cmb_zoom->setFixedWidth(49);
    // Display only: NDRPreviewZoomChange writes the rounded percentage here.
    cmb_zoom->setEnabled(false);
    cmb_zoom->setAlignment(Qt::AlignRight);
    Panel5->layout()->addWidget(cmb_zoom);
    Label2 = new QLabel(QStringLiteral("%"), Panel5);
    Label2->setObjectName("Label2");
    Panel5->layout()->addWidget(Label2);
    zoomItems_ << ToolBar1->addWidget(Panel5);
    zoomButton(actnZoom_PageWidth);
    zoomButton(actnZoom_Page);
    ToolBar1->addSeparator();
    panelCopies = panelWith("panelCopies");
    edt_copies = labelledEdit(panelCopies, "edt_copies", "打印份数(&S)", 30, 3, "1", panelCopies);
    ToolBar1->addWidget(panelCopies);
    ToolBar1->addSeparator();
    Panel7 = panelWith("Panel7");
    SpeedButton2 = speedButton(Panel7, "SpeedButton2", actnFile_Exit, 54);
    ToolBar1->addWidget(Panel7);

    // Tool buttons made by the toolbar carry their action's name.
    for (QAction *action : ToolBar1->actions())
        if (QWidget *button = ToolBar1->widgetForAction(action))
            if (button->objectName().isEmpty() && !action->objectName().isEmpty())
                button->setObjectName("btn_" + action->objectName());

    // Leaving a field applies its text. Enter reaches the same two handlers through the key press
    // methods, without Exited and without moving the focus.
    connect(edt_page, &TPreviewEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_pageExit(s); }); });
    connect(edt_copies, &TPreviewEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_copiesExit(s); }); });
}

// Compares the width the items ask for with the width of the toolbar. Hidden zoom items are
// counted too, so the answer does not depend on what is shown at the moment and cannot flip back
// and forth. With 700 pixels needed, the group is shown at a width of 700 and hidden at 699.
void TRsPreviewFormBase::FitToolbar()
{
    const QMargins margins = ToolBar1->layout()->contentsMargins();
    const int spacing = ToolBar1->layout()->spacing();
    int needed = margins.left() + margins.right();
    for (QAction *action : ToolBar1->actions())
        if (QWidget *item = ToolBar1->widgetForAction(action))
            needed += item->sizeHint().width() + spacing;
    const bool fits = needed <= ToolBar1->width();
    // Only a real change is passed on, since changing an item's visibility makes the toolbar lay
    // itself out again.
    for (QAction *item : zoomItems_)
        if (item->isVisible() != fits)
            item->setVisible(fits);
}

// ---- Creation, showing, destruction -----------------------------------------------------

void TRsPreviewFormBase::FormCreate(QObject *)
{
    NDRPreview = new pack::TRvRenderPreview();
    // The callbacks are in place before the zoom and the scroll box are set, so a change reported
    // by either step already reaches the fields. They hold this, which outlives the preview
    // because FormDestroy deletes it first.
    NDRPreview->OnZoomChange = [this] { NDRPreviewZoomChange(this); };
    NDRPreview->OnPageChange = [this] { NDRPreviewPageChange(this); };
    NDRPreview->ShadowDepth = 2;
    NDRPreview->MarginPercent = 1.0;
    NDRPreview->SetZoomFactor(100.0);
    NDRPreview->SetScrollBox(ScrollBox1);
    // The printer is deleted by hand in FormDestroy, like the preview.
    FPrinter = new TRvPrinter(nullptr);
}

void TRsPreviewFormBase::FormShow(QObject *)
{
    // Sets the enabled states directly instead of waiting for the idle update, so the buttons are
    // right when the window appears.
    RefreshActions();
}

void TRsPreviewFormBase::FormDestroy(QObject *)
{
    // The pointers are cleared after deleting, so a second call has no effect.
    delete NDRPreview;
    NDRPreview = nullptr;
    delete FPrinter;
    FPrinter = nullptr;
}

void TRsPreviewFormBase::showEvent(QShowEvent *event)
{
    // Qt also sends this event when a minimised window is restored. That does not matter here,
    // since RefreshActions only works out the enabled states again.
    QWidget::showEvent(event);
    FormShow(this);
}

} // namespace quillmark::output
