#include "output/RvFormPreviewModal.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "classlib/Gbk.h"
#include "classlib/NumberText.h"
#include "classlib/Strings.h"
#include "output/PrinterCheck.h"
#include "output/RvFormPreview.h"
#include "output/RvFormSetupDialog.h"
#include "output/RvPrinter.h"
#include "pack/NdrWriter.h"
#include "pack/RenderPreview.h"
#include "pack/RvProject.h"
#include "printing/PrinterDevice.h"
#include "report_service/ReportSafeCall.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;

TRsPreviewForm *RsPreviewForm = nullptr;

namespace {

constexpr const char *PrintFailedText = "打印时发生错误，请检查打印机！";

QFont FontOf(const char *family, int pixelHeight)
{
    QFont font(toQString(family));
    font.setPixelSize(pixelHeight);
    return font;
}

// Toolbar icons, 17 pixels wide: the style's where it has one, else a small drawing.
QIcon DrawnIcon(int kind)
{
    QPixmap pixmap(17, 17);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 120), 1.6));
    switch (kind) {
    case 5:   // zoom out: a lens with a minus
    case 6:   // zoom in: a lens with a plus
        p.drawEllipse(QRectF(2, 2, 10, 10));
        p.drawLine(QPointF(11, 11), QPointF(15.5, 15.5));
        p.drawLine(QPointF(4.5, 7), QPointF(9.5, 7));
        if (kind == 6)
            p.drawLine(QPointF(7, 4.5), QPointF(7, 9.5));
        break;
    case 7:   // page width: a page with a double arrow across it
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// ---- TPreviewEdit ---------------------------------------------------------------------------

TPreviewEdit::TPreviewEdit(QWidget *parent) : QLineEdit(parent) {}

void TPreviewEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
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
    BuildControls(designCaption, designWidth, designHeight);
    FormCreate(this);
    // KeyPreview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

TRsPreviewFormBase::~TRsPreviewFormBase()
{
    qApp->removeEventFilter(this);
    FormDestroy(this);
}

void TRsPreviewFormBase::BuildControls(const char *designCaption, int designWidth,
                                       int designHeight)
{
    setWindowTitle(toQString(designCaption));
    resize(designWidth, designHeight);
    setFont(FontOf("Microsoft Sans Serif", 12));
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
    QPalette grey = ScrollBox1->palette();
    grey.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    ScrollBox1->setPalette(grey);
    ScrollBox1->setAutoFillBackground(true);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    ScrollBox1->verticalScrollBar()->setTracking(true);
    ScrollBox1->horizontalScrollBar()->setTracking(true);
    main->addWidget(ScrollBox1, 1);

    sbarMain = new QStatusBar(this);
    sbarMain->setObjectName("sbarMain");
    sbarMain->setSizeGripEnabled(false);
    main->addWidget(sbarMain);

    // ---- actions
    ActionList1 = new QObject(this);
    ActionList1->setObjectName("ActionList1");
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
        action->setShortcuts(keys);
        action->setProperty("ShortCut", shortcut.toString(QKeySequence::PortableText));
        action->setProperty("SecondaryShortCuts", secondary.toString(QKeySequence::PortableText));
        // The window's own keys: docked into a host, they must not reach the host's other
        // controls.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (icon >= 0)
            action->setIcon(ActionIcon(this, icon));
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
        auto *panel = new QWidget(ToolBar1);
        panel->setObjectName(name);
        auto *layout = new QHBoxLayout(panel);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(3);
        return panel;
    };
    auto speedButton = [](QWidget *panel, const char *name, QAction *action, int width) {
        auto *button = new QToolButton(panel);
        button->setObjectName(name);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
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
        edit->EditLabel->setBuddy(edit);
        edit->setFixedWidth(width);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        edit->setFont(FontOf("宋体", 13));
        edit->setText(toQString(text));
        panel->layout()->addWidget(edit->EditLabel);
        panel->layout()->addWidget(edit);
        return edit;
    };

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
    ToolBar1->addSeparator();
    ToolBar1->addAction(actnZoom_out);
    ToolBar1->addAction(actnZoom_In);
    Panel5 = panelWith("Panel5");
    cmb_zoom = new TPreviewEdit(Panel5);
    cmb_zoom->setObjectName("cmb_zoom");
    cmb_zoom->setFixedWidth(49);
    cmb_zoom->setEnabled(false);
    cmb_zoom->setAlignment(Qt::AlignRight);
    Panel5->layout()->addWidget(cmb_zoom);
    Label2 = new QLabel(QStringLiteral("%"), Panel5);
    Label2->setObjectName("Label2");
    Panel5->layout()->addWidget(Label2);
    ToolBar1->addWidget(Panel5);
    ToolBar1->addAction(actnZoom_PageWidth);
    ToolBar1->addAction(actnZoom_Page);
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

    connect(edt_page, &TPreviewEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_pageExit(s); }); });
    connect(edt_copies, &TPreviewEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_copiesExit(s); }); });
}

// ---- Creation, showing, destruction -----------------------------------------------------

void TRsPreviewFormBase::FormCreate(QObject *)
{
    NDRPreview = new pack::TRvRenderPreview();
    NDRPreview->OnZoomChange = [this] { NDRPreviewZoomChange(this); };
    NDRPreview->OnPageChange = [this] { NDRPreviewPageChange(this); };
    NDRPreview->ShadowDepth = 2;
    NDRPreview->MarginPercent = 1.0;
    NDRPreview->SetZoomFactor(100.0);
    NDRPreview->SetScrollBox(ScrollBox1);
    FPrinter = new TRvPrinter(nullptr);
}

void TRsPreviewFormBase::FormShow(QObject *)
{
    RefreshActions();
}

void TRsPreviewFormBase::FormDestroy(QObject *)
{
    delete NDRPreview;
    NDRPreview = nullptr;
    delete FPrinter;
    FPrinter = nullptr;
}

void TRsPreviewFormBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow(this);
}

// ---- Stream and actions -----------------------------------------------------------------

void TRsPreviewFormBase::OpenReportPages(pack::TRvNDRWriter &Writer)
{
    FNDRWriter = &Writer;
    std::string ignored;
    FCustomColumns = report::CheckConfigDataField(FReport->ConfigFile, ignored);
    panelCopies->setEnabled(!report::IsPositionConfig(FReport->ConfigFile, ignored));
    edt_copies->setEnabled(panelCopies->isEnabled());
    FNDRStream = Writer.Stream();
    OpenPreviewStream();
}

void TRsPreviewFormBase::OpenPreviewStream()
{
    pack::TRvPageStream *shown = NDRPreview->PageStream;
    if (OwnsShownStream() && shown && shown != FNDRStream)
        delete shown;
    NDRPreview->PageStream = FNDRStream;
    NDRPreview->Render();
    if (FReport && FReport->PrintConfig.Valid)
        edt_copies->setText(toQString(classlib::IntToStr(FReport->PrintConfig.Copies)));
}

void TRsPreviewFormBase::RefreshActions()
{
    actnFile_Custom->setEnabled(FCustomColumns);
    UpdateActionsIdle();
}

void TRsPreviewFormBase::ScheduleActionUpdate()
{
    // The update handlers run when the application is idle.
    if (updatePending_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        updatePending_ = false;
        UpdateActionsIdle();
    });
}

void TRsPreviewFormBase::UpdateActionsIdle()
{
    actnPage_FirstUpdate(actnPage_First);
    actnPage_PreviousUpdate(actnPage_Previous);
    actnPage_NextUpdate(actnPage_Next);
    actnPage_LastUpdate(actnPage_Last);
    actnZoom_outUpdate(actnZoom_out);
    actnZoom_InUpdate(actnZoom_In);
}

void TRsPreviewFormBase::actnPage_FirstUpdate(QObject *)
{
    actnPage_First->setEnabled(NDRPreview->CurrentPage() > 1);
}
void TRsPreviewFormBase::actnPage_PreviousUpdate(QObject *)
{
    actnPage_Previous->setEnabled(NDRPreview->CurrentPage() > 1);
}
void TRsPreviewFormBase::actnPage_NextUpdate(QObject *)
{
    actnPage_Next->setEnabled(NDRPreview->Pages() > NDRPreview->CurrentPage());
}
void TRsPreviewFormBase::actnPage_LastUpdate(QObject *)
{
    actnPage_Last->setEnabled(NDRPreview->Pages() > NDRPreview->CurrentPage());
}
void TRsPreviewFormBase::actnZoom_outUpdate(QObject *)
{
    actnZoom_out->setEnabled(NDRPreview->ZoomFactor() > 10.0);
}
void TRsPreviewFormBase::actnZoom_InUpdate(QObject *)
{
    actnZoom_In->setEnabled(NDRPreview->ZoomFactor() < 200.0);
}

void TRsPreviewFormBase::actnPage_FirstExecute(QObject *)
{
    NDRPreview->RenderPage(1);
    RefreshActions();
}
void TRsPreviewFormBase::actnPage_PreviousExecute(QObject *)
{
    NDRPreview->PrevPage();
    RefreshActions();
}
void TRsPreviewFormBase::actnPage_NextExecute(QObject *)
{
    NDRPreview->NextPage();
    RefreshActions();
}
void TRsPreviewFormBase::actnPage_LastExecute(QObject *)
{
    NDRPreview->RenderPage(NDRPreview->Pages());
    RefreshActions();
}
void TRsPreviewFormBase::actnZoom_outExecute(QObject *)
{
    NDRPreview->ZoomOut();
    RefreshActions();
}
void TRsPreviewFormBase::actnZoom_InExecute(QObject *)
{
    NDRPreview->ZoomIn();
    RefreshActions();
}
void TRsPreviewFormBase::actnZoom_PageWidthExecute(QObject *)
{
    NDRPreview->SetZoomFactor(NDRPreview->ZoomPageWidthFactor());
    RefreshActions();
}
void TRsPreviewFormBase::actnZoom_PageExecute(QObject *)
{
    NDRPreview->SetZoomFactor(NDRPreview->ZoomPageFactor());
    RefreshActions();
}
void TRsPreviewFormBase::actnFile_ExitExecute(QObject *)
{
    close();
}

// ---- Preview events ---------------------------------------------------------------------

void TRsPreviewFormBase::NDRPreviewPageChange(QObject *)
{
    const std::string current = classlib::IntToStr(NDRPreview->CurrentPage());
    const std::string count = classlib::IntToStr(NDRPreview->Pages());
    edt_page->setText(toQString(current));
    const QString total = toQString("共" + std::string(" ") + count + "页");
    lbl_Page->setText(total);
    lbl_Page->setFixedWidth(fontMetrics().horizontalAdvance(total) + 8);
    const double scale = FNDRWriter ? FNDRWriter->ScaleX : 100.0;
    const std::string status = " 第" + std::string(" ") + current + " " + "页/总共" + " " + count +
                               "页" + "        当前缩放: " + classlib::FloatToStr(scale) + "%";
    sbarMain->showMessage(toQString(status));
    ScheduleActionUpdate();
}

void TRsPreviewFormBase::NDRPreviewZoomChange(QObject *)
{
    cmb_zoom->setText(QString::number(std::lround(NDRPreview->ZoomFactor())));
    if (NDRPreview->PageDrawn())
        NDRPreview->Redraw();
    ScheduleActionUpdate();
}

// ---- Keyboard and mouse wheel -------------------------------------------------------------

bool TRsPreviewFormBase::FormKeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    const Qt::KeyboardModifiers mods =
        Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool none = mods == Qt::NoModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    QScrollBar *v = ScrollBox1->verticalScrollBar();
    QScrollBar *h = ScrollBox1->horizontalScrollBar();
    const int current = NDRPreview->CurrentPage();
    const int pages = NDRPreview->Pages();
    bool handled = true;
    switch (Key) {
    case Qt::Key_PageUp:
        if (!(none || ctrl))
            return false;
        if (v->value() == 0 && current > 1)
            ScrollToPrevPageBottom();
        else
            v->setValue(std::max(0, v->value() - ScrollBox1->height()));
        break;
    case Qt::Key_PageDown: {
        if (!(none || ctrl))
            return false;
        const int target = v->value() + ScrollBox1->height();
        // The bar's range is the whole height of the page widget.
        if (target >= v->maximum() + v->pageStep()) {
            if (current < pages)
                ScrollToNextPageTop();
            else
                v->setValue(v->maximum());
        } else {
            v->setValue(target);
        }
        break;
    }
    case Qt::Key_Home:
        if (!(none || ctrl))
            return false;
        v->setValue(0);
        break;
    case Qt::Key_End:
        if (!(none || ctrl))
            return false;
        v->setValue(v->maximum());
        break;
    case Qt::Key_Up: {
        if (!(none || ctrl))
            return false;
        const int target = v->value() - v->singleStep();
        if (target < 0) {
            if (ctrl && current > 1)
                ScrollToPrevPageBottom();
            else
                v->setValue(0);
        } else {
            v->setValue(target);
        }
        break;
    }
    case Qt::Key_Down: {
        if (!(none || ctrl))
            return false;
        const int target = v->value() + v->singleStep();
        if (ctrl && target > v->maximum() && current < pages)
            ScrollToNextPageTop();
        else
            v->setValue(std::min(target, v->maximum()));
        break;
    }
    case Qt::Key_Left:
        if (ctrl)
            h->setValue(std::max(0, h->value() - h->singleStep()));
        else if (ctrlShift)
            h->setValue(std::max(0, h->value() - ScrollBox1->width()));
        else
            return false;
        break;
    case Qt::Key_Right:
        if (ctrl)
            h->setValue(std::min(h->maximum(), h->value() + h->singleStep()));
        else if (ctrlShift)
            h->setValue(std::min(h->maximum(), h->value() + ScrollBox1->width()));
        else
            return false;
        break;
    default:
        handled = false;
    }
    if (handled)
        Key = 0;
    return handled;
}

void TRsPreviewFormBase::ScrollToPrevPageBottom()
{
    NDRPreview->PrevPage();
    QScrollBar *v = ScrollBox1->verticalScrollBar();
    // The scroll area takes the new page widget's size on its next layout.
    QApplication::sendPostedEvents(ScrollBox1, QEvent::LayoutRequest);
    v->setValue(v->maximum());
}

void TRsPreviewFormBase::ScrollToNextPageTop()
{
    NDRPreview->NextPage();
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TRsPreviewFormBase::FormKeyPress(QObject *, char &Key)
{
    const int current = NDRPreview->CurrentPage();
    const int pages = NDRPreview->Pages();
    bool refresh = true;
    switch (Key) {
    case 27:
    case 'x':
        refresh = false;
        actnFile_ExitExecute(actnFile_Exit);
        break;
    case 'b': case 'B': NDRPreview->RenderPage(1); break;
    case 'e': case 'E': NDRPreview->RenderPage(pages); break;
    case 'n': case 'N':
        if (pages > current)
            NDRPreview->NextPage();
        break;
    case 'p': case 'P':
        if (current > 1)
            NDRPreview->PrevPage();
        break;
    case '+': case '=': NDRPreview->ZoomIn(); break;
    case '-': NDRPreview->ZoomOut(); break;
    case 'w': case 'W': NDRPreview->SetZoomFactor(NDRPreview->ZoomPageWidthFactor()); break;
    case 'f': case 'F': NDRPreview->SetZoomFactor(NDRPreview->ZoomPageFactor()); break;
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8':
    case '9': case '.': case 13: case 8:
        return;   // the focused control's
    default:
        refresh = false;   // swallowed
        break;
    }
    if (refresh)
        RefreshActions();
    Key = 0;
    SelectEditTexts();
}

void TRsPreviewFormBase::SelectEditTexts()
{
    edt_page->selectAll();
    cmb_zoom->selectAll();
    edt_copies->selectAll();
}

void TRsPreviewFormBase::FormMouseWheel(QObject *, int WheelDelta, bool &Handled)
{
    QScrollBar *v = ScrollBox1->verticalScrollBar();
    v->triggerAction(WheelDelta < 0 ? QAbstractSlider::SliderSingleStepAdd
                                    : QAbstractSlider::SliderSingleStepSub);
    Handled = false;
}

void TRsPreviewFormBase::edt_pageKeyPress(QObject *, char &Key)
{
    if (Key == '.') {
        Key = 0;
    } else if (Key == 13) {
        edt_pageExit(edt_page);
        edt_page->selectAll();
        Key = 0;
    }
}

void TRsPreviewFormBase::edt_pageExit(QObject *)
{
    const std::string text = classlib::Trim(fromQString(edt_page->text()));
    if (text.empty()) {
        edt_page->setText(QStringLiteral("1"));
        NDRPreview->RenderPage(1);
        return;
    }
    const auto n = classlib::TryStrToInt(text);
    if (n && *n != NDRPreview->CurrentPage())
        NDRPreview->RenderPage(*n);
}

void TRsPreviewFormBase::edt_copiesKeyPress(QObject *, char &Key)
{
    if (IsDigit(Key) || Key == 8) {
        if (Key == '0' && edt_copies->selectedText() == edt_copies->text())
            Key = 0;
    } else if (Key == 13) {
        edt_copiesExit(edt_copies);
        Key = 0;
    } else {
        Key = 0;
    }
}

void TRsPreviewFormBase::edt_copiesExit(QObject *)
{
    const std::string text = classlib::Trim(fromQString(edt_copies->text()));
    if (text.empty() || classlib::TryStrToFloat(text).value_or(1.0) == 0.0)
        edt_copies->setText(QStringLiteral("1"));
}

bool TRsPreviewFormBase::HandleKey(QObject *receiver, QKeyEvent *event)
{
    int key = event->key();
    bool consumed = false;
    Guarded([&] { consumed = FormKeyDown(receiver, key, event->modifiers()); });
    if (consumed)
        return true;
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // A character the window does not know (outside ASCII) is swallowed like any other.
    char ch = (text.size() == 1 && text[0].unicode() < 128) ? static_cast<char>(text[0].unicode())
                                                              : '\x01';
    QPointer<TRsPreviewFormBase> self(this);
    Guarded([&] { FormKeyPress(receiver, ch); });
    if (ch == 0 || !self)
        return true;
    if (receiver == edt_page)
        Guarded([&] { edt_pageKeyPress(receiver, ch); });
    else if (receiver == edt_copies)
        Guarded([&] { edt_copiesKeyPress(receiver, ch); });
    return ch == 0;
}

bool TRsPreviewFormBase::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Wheel)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !(widget == this || isAncestorOf(widget)) || !isVisible())
        return false;
    if (type == QEvent::KeyPress) {
        // Once per key: at the widget it is sent to, not again where it propagates.
        if (event == lastKey_ && lastKeyReceiver_ && lastKeyReceiver_ != widget &&
            widget->isAncestorOf(lastKeyReceiver_))
            return false;
        lastKey_ = event;
        lastKeyReceiver_ = widget;
        return HandleKey(watched, static_cast<QKeyEvent *>(event));
    }
    auto *wheel = static_cast<QWheelEvent *>(event);
    const int delta = wheel->angleDelta().y();
    if (delta == 0)
        return false;
    bool handled = false;
    Guarded([&] { FormMouseWheel(this, delta, handled); });
    // The scroll area would scroll once more by itself; one line per notch is the window's.
    return true;
}

// ---- Printing and re-runs -----------------------------------------------------------------

int TRsPreviewFormBase::PrintCopies() const
{
    const auto n = classlib::TryStrToInt(classlib::Trim(fromQString(edt_copies->text())));
    return (!n || *n < 1) ? 1 : *n;
}

std::string TRsPreviewFormBase::PrinterNameFor(const std::string &DriverName)
{
    std::string name = printing::PrinterDevice().DeviceName();
    return name.empty() ? DriverName : name;
}

void TRsPreviewFormBase::PrintShownStream(bool RangeValid, int From, int To)
{
    // The printer names its jobs after the writer's title.
    if (!FPrinter || FPrinter->Owner() != FNDRWriter) {
        delete FPrinter;
        FPrinter = nullptr;
        FPrinter = new TRvPrinter(FNDRWriter);
    }
    struct StreamReset {
        TRvPrinter *printer;
        ~StreamReset() { printer->PageStream = nullptr; }   // the stream stays the preview's
    } reset{FPrinter};
    FPrinter->PageStream = NDRPreview->PageStream;
    FPrinter->FirstPage = RangeValid ? From : 1;
    FPrinter->LastPage = RangeValid ? To : 9999;
    const int copies = PrintCopies();
    for (int copy = 0; copy < copies; ++copy)
        FPrinter->Render();
}

void TRsPreviewFormBase::actnFile_OptionsExecute(QObject *)
{
    SetupAndRerun(0);
}

void TRsPreviewFormBase::actnFile_CustomExecute(QObject *)
{
    SetupAndRerun(1);
}

void TRsPreviewFormBase::SetupAndRerun(int Mode)
{
    Guarded([&] {
        if (!FReport)
            return;
        TPrintConfig copy = FReport->PrintConfig;
        if (FReport->ConfigFile.empty())
            return;
        const int copies = classlib::StrToInt(fromQString(edt_copies->text()));
        const int scale = FNDRWriter ? static_cast<int>(std::lround(FNDRWriter->ScaleX)) : 100;
        std::string msg;
        const bool ok = ShowSetupForm(FReport->SetupFile, FReport->ConfigFile, NDRPreview->Pages(),
                                      copies, scale, copy, msg, Mode);
        if (!(ok && msg == "0"))
            return;
        FReport->PrintConfig = copy;
        if (copy.Valid)
            edt_copies->setText(toQString(classlib::IntToStr(copy.Copies)));
        try {
            std::string runMsg;
            const bool prepared = FReport->Prepare(runMsg, Mode == 0 ? FReport->DataCount : 0);
            if (Mode == 1 && !prepared)
                return;
            if (classlib::TStrings *params = FReport->Params)
                for (int i = 0; i < params->Count(); ++i)
                    FReport->SetParam(params->Names(i), params->ValueFromIndex(i));
            if (classlib::TStrings *pictures = FReport->Pictures)
                for (int i = 0; i < pictures->Count(); ++i)
                    FReport->SetPicture(pictures->Names(i), pictures->ValueFromIndex(i));
            if (FReport->Execute(runMsg))
                TakeRerunPages();
        } catch (...) {
            // A failed re-run keeps the pages shown; nothing is reported.
        }
    });
}

// ---- TRsPreviewForm -----------------------------------------------------------------------

TRsPreviewForm::TRsPreviewForm(QWidget *owner) : TRsPreviewFormBase(owner, "预览", 815, 521)
{
    setObjectName("RsPreviewForm");
}

TRsPreviewForm::~TRsPreviewForm()
{
    // A re-run that failed after it gave the writer a new stream leaves the shown one to no
    // one else; the writer's current stream is the driver's to release.
    if (NDRPreview && NDRPreview->PageStream &&
        (!FNDRWriter || NDRPreview->PageStream != FNDRWriter->Stream())) {
        delete NDRPreview->PageStream;
    }
    if (NDRPreview)
        NDRPreview->PageStream = nullptr;
    if (RsPreviewForm == this)
        RsPreviewForm = nullptr;
}

int TRsPreviewForm::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    hide();
    return 2;   // closed
}

void TRsPreviewForm::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (modalLoop_)
        modalLoop_->quit();
}

void TRsPreviewForm::ReportHandlerError(const std::string &Message)
{
    QMessageBox box(QMessageBox::NoIcon, toQString("提示"),
                    toQString(Message.empty() ? std::string(PrintFailedText) : Message),
                    QMessageBox::Ok, this);
    box.exec();
}

void TRsPreviewForm::actnFile_PrintExecute(QObject *)
{
    Guarded([&] {
        const TPrintConfig copy = FReport ? FReport->PrintConfig : TPrintConfig{};
        if (report::GetParamValue(copy.ParamText, "PrintConfirm") == "1") {
            QMessageBox confirm(QMessageBox::Warning, toQString("提示 "), toQString("确定打印？ "),
                                QMessageBox::Ok | QMessageBox::Cancel, this);
            confirm.setObjectName("PrintConfirmBox");
            if (confirm.exec() != QMessageBox::Ok)
                return;
        }
        const std::string name = PrinterNameFor(copy.DriverName);
        std::string msg;
        if (!CheckPrinterState(name, msg)) {
            ReportHandlerError(msg);
            return;
        }
        try {
            PrintShownStream(copy.Valid && copy.RangeType != 0, copy.PageFrom, copy.PageTo);
        } catch (...) {
            ReportHandlerError(PrintFailedText);
        }
        RefreshActions();
    });
}

void TRsPreviewForm::TakeRerunPages()
{
    pack::TRvPageStream *shown = NDRPreview->PageStream;
    pack::TRvPageStream *fresh = FNDRWriter ? FNDRWriter->Stream() : nullptr;
    if (!fresh)
        return;
    if (shown && shown != fresh)
        delete shown;
    FNDRStream = fresh;
    NDRPreview->PageStream = fresh;
    NDRPreview->SetZoomFactor(100.0);
    NDRPreview->Render();
}

// ---- The modal-preview driver -------------------------------------------------------------

std::string PreviewCaption(const std::string &ReportTitle)
{
    if (ReportTitle.empty())
        return "报表预览";
    return "报表预览  -- [ " + ReportTitle + " ]";
}

bool ShowReportPreview(report::TRvReport &Report)
{
    BeginReportRun(Report);
    pack::TRvNDRWriter &writer = *Report.NDRWriter;
    {
        // Clean-up in this order: the window, the progress window, the page stream.
        struct StreamRelease {
            pack::TRvNDRWriter &writer;
            ~StreamRelease() { ReleasePageStream(writer); }
        } streamRelease{writer};
        TStatusGeneration status(Report);
        // A preview started from inside another one's modal loop hands the variable back to
        // the outer window when it ends.
        struct FormFree {
            TRsPreviewForm *outer = RsPreviewForm;
            TRsPreviewForm *form = nullptr;
            ~FormFree()
            {
                delete form;
                RsPreviewForm = outer;
            }
        } formFree;

        status.Generate();
        status.Close();

        formFree.form = new TRsPreviewForm(nullptr);
        RsPreviewForm = formFree.form;
        TRsPreviewForm &form = *RsPreviewForm;
        form.setWindowTitle(toQString(PreviewCaption(Report.ReportTitle)));
        form.resize(615, 450);
        form.setWindowState(Qt::WindowMaximized);
        form.FReport = &Report;
        form.OpenReportPages(writer);
        form.ShowModal();
    }
    Report.Project->Close();
    return true;
}

} // namespace quillmark::output
