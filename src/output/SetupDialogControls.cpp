// Building the page-setup dialog: its controls with their bounds, fonts and captions, the
// orientation pictures, the events wired to the handlers, and the pages.
#include "output/SetupDialogShared.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>

#include <algorithm>

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;
using printing::TDevMode;
using printing::TRPPrinterDevice;
using namespace setupdialog;

namespace setupdialog {

// The size is in pixels, not points, so text keeps its size against the fixed pixel bounds of the
// controls whatever the screen's resolution.
QFont FaceFont(const char *gbkFamily, int pixelHeight)
{
    QFont font(toQString(gbkFamily));
    font.setPixelSize(pixelHeight);
    return font;
}

// The colour of an edit's field, in every state.
void SetBaseColour(QWidget *edit, const QColor &colour)
{
    // Starts from the edit's own palette, so its other colours survive; all three groups are set
    // because a disabled or inactive edit takes its field colour from its own group.
    QPalette p = edit->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, colour);
    edit->setPalette(p);
}

} // namespace setupdialog

namespace {

// The orientation pictures: a sheet with a folded corner and lines of text.
QPixmap PagePicture(int width, int height, bool landscape)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The sheet is centred with at least 4 pixels free on each side, room for the shadow's offset
    // of 3. The 60 x 80 portrait picture gets a 50 x 72 sheet at (5, 4), the 80 x 60 landscape one
    // a 72 x 50 sheet at (4, 5).
    const int sheetW = landscape ? width - 8 : width - 10;
    const int sheetH = landscape ? height - 10 : height - 8;
    const QRect sheet((width - sheetW) / 2, (height - sheetH) / 2, sheetW, sheetH);
    const int fold = 14;
    // Shadow, sheet, folded corner.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128));
    painter.drawRect(sheet.translated(3, 3));
    QPolygon outline;
    // Five points instead of four: the top right corner is cut off diagonally, and the triangle
    // drawn next fills in the fold.
    outline << sheet.topLeft() << QPoint(sheet.right() - fold, sheet.top())
            << QPoint(sheet.right(), sheet.top() + fold) << sheet.bottomRight() << sheet.bottomLeft();
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPolygon(outline);
    QPolygon corner;
    corner << QPoint(sheet.right() - fold, sheet.top()) << QPoint(sheet.right() - fold, sheet.top() + fold)
           << QPoint(sheet.right(), sheet.top() + fold);
    painter.setBrush(QColor(212, 208, 200));
    painter.drawPolygon(corner);
    // A big letter shows which way up the page is.
    QFont letter(QStringLiteral("Liberation Serif"));
    letter.setPixelSize(landscape ? 34 : 40);
    letter.setBold(true);
    painter.setFont(letter);
    painter.setPen(QColor(0, 0, 128));
    const QRect letterBox(sheet.left() + 6, sheet.top() + 4, landscape ? 34 : 40, landscape ? 38 : 46);
    painter.drawText(letterBox, Qt::AlignCenter, QStringLiteral("A"));
    painter.setPen(QPen(QColor(96, 96, 96), 1));
    // Text lines below the letter, 6 pixels apart. In the 60 x 80 picture the letter box ends at
    // 53 and the sheet at 75, so lines fall at 59 and 65; in the 80 x 60 one the first would be at
    // 52, past the limit of 48, so none is drawn.
    int y = letterBox.bottom() + 6;
    for (; y < sheet.bottom() - 6; y += 6)
        painter.drawLine(sheet.left() + 8, y, sheet.right() - 8, y);
    for (int yy = sheet.top() + 12; yy < letterBox.bottom(); yy += 6)
        painter.drawLine(letterBox.right() + 4, yy, sheet.right() - fold - 4 + (yy > sheet.top() + fold ? fold : 0), yy);
    return pixmap;
}

// The dialog's radio buttons and check boxes have the class library's 13-pixel box with 4
// pixels before the text, so their captions fit the declared widths.
class TButtonMetricsStyle : public QProxyStyle {
public:
    // Answers only the indicator sizes and label spacings itself; every other metric comes from
    // the base style, so the buttons otherwise keep the application's look.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 13;
        case PM_RadioButtonLabelSpacing:
        case PM_CheckBoxLabelSpacing:
            return 4;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

} // namespace

// The order matters: the dialog's font is set before the controls are built, so those without a
// font of their own inherit it, and FormCreate runs last, when every control exists.
TRsSetupForm::TRsSetupForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("RsSetupForm"));
    setWindowTitle(Q("页面设置"));
    setFixedSize(442, 433);
    setFont(FaceFont("宋体", 12));
    BuildControls();
    // The centre of the desktop.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // The available geometry leaves out areas such as the task bar. Half of 442 x 433 is 221 x
        // 216 in whole pixels, taken off the centre to get the top left corner.
        const QRect desk = screen->availableGeometry();
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
    FormCreate(this);
}

TRsSetupForm::~TRsSetupForm()
{
    FormDestroy(this);
    // The global pointer is cleared only when it names this dialog, so destroying another instance
    // leaves it alone.
    if (RsSetupForm == this)
        RsSetupForm = nullptr;
}

// Builds parents before their children, and connects the signals only at the end, so the initial
// checks and values set here run no handler. Bounds are relative to the parent control, not to the
// dialog.
void TRsSetupForm::BuildControls()
{
    const QFont sansLabel = FaceFont("Microsoft Sans Serif", 12);
    const QFont sansEdit = FaceFont("Microsoft Sans Serif", 11);
    auto *buttonStyle = new TButtonMetricsStyle;
    // A widget does not take ownership of a style given to it, so the dialog owns this one, which
    // all radio buttons and check boxes here share.
    buttonStyle->setParent(this);

    auto name = [](QWidget *w, const char *objectName) { w->setObjectName(QString::fromLatin1(objectName)); };
    auto group = [&](QWidget *parent, const char *objectName, const char *title, int l, int t, int w, int h) {
        auto *box = new QGroupBox(Q(title), parent);
        name(box, objectName);
        SetBounds(box, l, t, w, h);
        return box;
    };
    // The font is set before the text is measured, since the width depends on it; with `sans`
    // false the label keeps the inherited font. A declared width of 55 stays 55 for a text of 36
    // pixels and grows to 70 for one of 70.
    auto label = [&](QWidget *parent, const char *objectName, const char *text, int l, int t, int w, int h,
                     bool sans = true) {
        auto *lbl = new QLabel(Q(text), parent);
        name(lbl, objectName);
        if (sans)
            lbl->setFont(sansLabel);
        // Labels size themselves to their text as the class library's do; never narrower.
        SetBounds(lbl, l, t, std::max(w, lbl->fontMetrics().horizontalAdvance(lbl->text())), h);
        return lbl;
    };
    // Radio buttons with the same parent exclude one another, so each choice needs a group box of
    // its own; two pairs in one box would act as a single choice of four.
    auto radio = [&](QWidget *parent, const char *objectName, const char *text, int l, int t, int w, int h) {
        auto *rb = new QRadioButton(Q(text), parent);
        rb->setStyle(buttonStyle);
        name(rb, objectName);
        SetBounds(rb, l, t, w, h);
        return rb;
    };
    auto button = [&](QWidget *parent, const char *objectName, const char *text, int l, int t, int w, int h) {
        auto *b = new QPushButton(Q(text), parent);
        name(b, objectName);
        SetBounds(b, l, t, w, h);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in an
        // edit would then click one of them.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    auto edit = [&](QWidget *parent, const char *objectName, const char *text, int l, int t, int w, int h,
                    int maxLength) {
        auto *e = new TEdit(parent);
        name(e, objectName);
        SetBounds(e, l, t, w, h);
        e->SetMaxLength(maxLength);
        e->setText(Q(text));
        e->setFont(sansEdit);
        return e;
    };
    // The limits, the step and the text length are in place before the starting value is set.
    auto spin = [&](QWidget *parent, const char *objectName, int l, int t, int w, int h, int minValue,
                    int maxValue, int increment, int value, int maxLength) {
        auto *s = new TSpinEdit(parent);
        name(s, objectName);
        SetBounds(s, l, t, w, h);
        s->MinValue = minValue;
        s->MaxValue = maxValue;
        s->Increment = increment;
        s->SetMaxLength(maxLength);
        s->SetValue(value);
        return s;
    };
    auto combo = [&](QWidget *parent, const char *objectName, int l, int t, int w, int h) {
        auto *c = new QComboBox(parent);
        name(c, objectName);
        c->setEditable(false);
        SetBounds(c, l, t, w, h);
        return c;
    };

    pgMain = new QTabWidget(this);
    name(pgMain, "pgMain");
    SetBounds(pgMain, 6, 7, 428, 387);
    // The pages are created without a parent; addTab hands them to the tab widget, which then owns
    // them.
    pgGeneral = new QWidget;
    name(pgGeneral, "pgGeneral");
    pgCustom = new QWidget;
    name(pgCustom, "pgCustom");
    pgMain->addTab(pgGeneral, Q("一般设置"));
    pgMain->addTab(pgCustom, Q("用户列设置"));
    pgMain->setCurrentIndex(0);

    Btn_PrintSetup = button(this, "Btn_PrintSetup", "打印机(&P)...", 183, 400, 75, 25);
    Btn_OK = button(this, "Btn_OK", "确定", 279, 400, 75, 25);
    Btn_Cancel = button(this, "Btn_Cancel", "取消", 359, 400, 75, 25);
    for (QPushButton *b : {Btn_PrintSetup, Btn_OK, Btn_Cancel})
        b->setFont(sansLabel);

    // --- General page.
    GroupBox1 = group(pgGeneral, "GroupBox1", " 当前打印机 ", 3, 3, 267, 46);
    lbl_DriverName = label(GroupBox1, "lbl_DriverName", "(无)", 10, 15, 247, 26, false);
    lbl_DriverName->setWordWrap(true);
    lbl_DriverName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Starts out equal to the label's caption; code that changes the one has to keep the other in
    // step.
    driverText_ = lbl_DriverName->text();

    chkYlqxqr = new QCheckBox(Q("预览打印前需确认"), pgGeneral);
    chkYlqxqr->setStyle(buttonStyle);
    name(chkYlqxqr, "chkYlqxqr");
    SetBounds(chkYlqxqr, 288, 16, 121, 17);
    chkYlqxqr->hide();

    GroupBox2 = group(pgGeneral, "GroupBox2", " 纸张 ", 3, 51, 267, 116);
    Label1 = label(GroupBox2, "Label1", "大小：", 12, 18, 55, 15);
    cmb_papers = combo(GroupBox2, "cmb_papers", 13, 35, 235, 20);
    Label2 = label(GroupBox2, "Label2", "来源：", 12, 66, 55, 15);
    cmb_bins = combo(GroupBox2, "cmb_bins", 13, 83, 235, 20);

    // Both orientation pictures lie over nearly the same centre, so only one may be visible at a
    // time. The landscape one starts hidden because rb_portrait starts checked.
    img_portrait = new QLabel(pgGeneral);
    name(img_portrait, "img_portrait");
    SetBounds(img_portrait, 306, 54, 87, 116);
    img_portrait->setAlignment(Qt::AlignCenter);
    img_portrait->setPixmap(PagePicture(60, 80, false));
    img_landscape = new QLabel(pgGeneral);
    name(img_landscape, "img_landscape");
    SetBounds(img_landscape, 291, 70, 115, 86);
    img_landscape->setAlignment(Qt::AlignCenter);
    img_landscape->setPixmap(PagePicture(80, 60, true));
    img_landscape->hide();

    GroupBox4 = group(pgGeneral, "GroupBox4", " 缩放 ", 3, 170, 268, 67);
    rb_AutoScale = radio(GroupBox4, "rb_AutoScale", "自动调节比例(&C)", 18, 20, 239, 17);
    rb_AutoScale->setChecked(true);
    rb_customscale = radio(GroupBox4, "rb_customscale", "缩放比例(&S)：", 18, 41, 103, 17);
    // Range 1 to 150 percent in steps of 5, starting at 100.
    edt_scale = spin(GroupBox4, "edt_scale", 118, 38, 54, 22, 1, 150, 5, 100, 6);
    edt_scale->setFont(sansEdit);
    // Disabled and given the button colour to match rb_AutoScale, checked above. This has to be
    // done by hand, as the toggled signals are not connected yet.
    edt_scale->setEnabled(false);
    SetEditColour(edt_scale, true);
    Label8 = label(GroupBox4, "Label8", "% 正常尺寸", 178, 41, 73, 15);

    GroupBox3 = group(pgGeneral, "GroupBox3", " 方向 ", 291, 170, 124, 66);
    rb_portrait = radio(GroupBox3, "rb_portrait", "纵向(&O)", 24, 19, 88, 17);
    rb_portrait->setChecked(true);
    rb_landscape = radio(GroupBox3, "rb_landscape", "横向(&A)", 24, 42, 88, 17);

    GroupBox5 = group(pgGeneral, "GroupBox5", " 范围 ", 3, 241, 268, 62);
    rb_RangeAll = radio(GroupBox5, "rb_RangeAll", "全部(&T)", 18, 19, 129, 17);
    rb_RangeAll->setChecked(true);
    rb_Range = radio(GroupBox5, "rb_Range", "页码范围(&G)：", 18, 39, 101, 17);
    edt_PageFrom = edit(GroupBox5, "edt_PageFrom", "1", 120, 35, 35, 20, 4);
    Label7 = label(GroupBox5, "Label7", "至", 165, 38, 21, 17);
    edt_PageTo = edit(GroupBox5, "edt_PageTo", "1", 184, 35, 37, 20, 4);
    // The page edits start disabled because rb_RangeAll is checked; a change of the initial choice
    // must change this too.
    for (TEdit *e : {edt_PageFrom, edt_PageTo}) {
        e->setEnabled(false);
        SetBaseColour(e, QApplication::palette().color(QPalette::Light));
    }

    GroupBox6 = group(pgGeneral, "GroupBox6", " 副本 ", 290, 241, 125, 62);
    Label3 = label(GroupBox6, "Label3", "份数：", 20, 32, 55, 15);
    edt_copies = spin(GroupBox6, "edt_copies", 60, 29, 48, 21, 1, 999, 1, 1, 4);

    GroupBox7 = group(pgGeneral, "GroupBox7", " 微调 (毫米) ", 3, 308, 412, 46);
    Label5 = label(GroupBox7, "Label5", "向下位移：", 12, 22, 63, 15);
    // Created before edt_OffsetX, so the Tab key reaches the vertical offset first. Both take up
    // to 8 characters, the minus sign included.
    edt_OffsetY = edit(GroupBox7, "edt_OffsetY", "0", 74, 19, 55, 20, 8);
    edt_OffsetY->setToolTip(Q("正数向下位移，负数向上位移"));
    Label4 = label(GroupBox7, "Label4", "向右位移：", 150, 22, 59, 15);
    edt_OffsetX = edit(GroupBox7, "edt_OffsetX", "0", 213, 19, 55, 20, 8);
    edt_OffsetX->setToolTip(Q("正数向右位移，负数向左位移"));
    Label6 = label(GroupBox7, "Label6", "(负数表示反向位移)", 286, 22, 115, 15);

    // --- User-column page.
    GroupBox8 = group(pgCustom, "GroupBox8", " 当前报表可以显示的列", 3, 3, 412, 294);
    ScrollBox1 = new QScrollArea(GroupBox8);
    name(ScrollBox1, "ScrollBox1");
    SetBounds(ScrollBox1, 25, 36, 286, 245);
    // The content keeps its own size of 281 x 225, which the list fills to the right and bottom
    // edges (8 + 273 and 7 + 218). It is smaller than the 286 x 245 scroll area, and long column
    // lists scroll inside ColumnList itself.
    ScrollBox1->setWidgetResizable(false);
    auto *scrollContent = new QWidget;
    scrollContent->setObjectName(QStringLiteral("ScrollBox1Content"));
    scrollContent->resize(281, 225);
    {
        QPalette white = scrollContent->palette();
        // Window is the colour the content fills its background with, and Base is inherited by the
        // list inside it. The viewport gets the same palette because a strip of it shows beside
        // the smaller content.
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::Base, Qt::white);
        scrollContent->setPalette(white);
        scrollContent->setAutoFillBackground(true);
        ScrollBox1->viewport()->setPalette(white);
        ScrollBox1->viewport()->setAutoFillBackground(true);
    }
    ColumnList = new QListWidget(scrollContent);
    name(ColumnList, "ColumnList");
    SetBounds(ColumnList, 8, 7, 273, 218);
    ColumnList->setFrameShape(QFrame::NoFrame);
    ColumnList->setFont(FaceFont("宋体", 13));
    ColumnList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The scroll area takes ownership of the content here; until now it had no parent.
    ScrollBox1->setWidget(scrollContent);
    btnSelAll = button(GroupBox8, "btnSelAll", "全部选择", 322, 225, 75, 25);
    btnUnSelAll = button(GroupBox8, "btnUnSelAll", "全部取消", 322, 257, 75, 25);

    grp1 = group(pgCustom, "grp1", "设置报表排序列", 3, 308, 222, 49);
    cbbSortColumn = combo(grp1, "cbbSortColumn", 10, 19, 199, 20);
    // Gives the combo a valid choice before a configuration is loaded; LoadColumnList clears it
    // and adds this item again in front of the titles.
    cbbSortColumn->addItem(Q(kNoSortItem));
    cbbSortColumn->setCurrentIndex(0);
    grp2 = group(pgCustom, "grp2", "排序", 256, 308, 160, 49);
    rbAsc = radio(grp2, "rbAsc", "升序", 22, 20, 41, 17);
    rbAsc->setChecked(true);
    rbDesc = radio(grp2, "rbDesc", "降序", 96, 20, 54, 17);

    // --- Events.
    connect(Btn_PrintSetup, &QPushButton::clicked, this, [this] { Guarded([&] { Btn_PrintSetupClick(Btn_PrintSetup); }); });
    connect(Btn_OK, &QPushButton::clicked, this, [this] { Guarded([&] { Btn_OKClick(Btn_OK); }); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Switching a pair emits toggled twice, once for the button going off and once for the one
    // going on; the test on `on` leaves one handler call. Unlike clicked, toggled also comes when
    // the program checks a button.
    for (QRadioButton *rb : {rb_portrait, rb_landscape})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            if (on)
                Guarded([&] { rb_portraitClick(rb); });
        });
    for (QRadioButton *rb : {rb_AutoScale, rb_customscale})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            if (on)
                Guarded([&] { rb_AutoScaleClick(rb); });
        });
    for (QRadioButton *rb : {rb_RangeAll, rb_Range})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool on) {
            if (on)
                Guarded([&] { rb_RangeAllClick(rb); });
        });
    // Both offsets share one handler, which gets the edit that was left as its argument; the page
    // edits below work the same way.
    for (TEdit *e : {edt_OffsetY, edt_OffsetX})
        connect(e, &TEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_OffsetYExit(s); }); });
    for (TEdit *e : {edt_PageFrom, edt_PageTo})
        connect(e, &TEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_PageFromExit(s); }); });
    connect(edt_copies, &TSpinEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_copiesExit(s); }); });
    connect(edt_scale, &TSpinEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_scaleExit(s); }); });
    // activated comes only from the user's choice, so filling the combos or setting their index in
    // code does not run these handlers.
    connect(cmb_papers, &QComboBox::activated, this, [this](int) { Guarded([&] { cmb_papersSelect(cmb_papers); }); });
    connect(cmb_bins, &QComboBox::activated, this, [this](int) { Guarded([&] { cmb_binsSelect(cmb_bins); }); });
    // currentChanged arrives after the page has already changed, so TabChanged can refuse a change
    // only by switching back.
    connect(pgMain, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });
    connect(btnSelAll, &QPushButton::clicked, this, [this] { Guarded([&] { btnSelAllClick(btnSelAll); }); });
    connect(btnUnSelAll, &QPushButton::clicked, this, [this] { Guarded([&] { btnUnSelAllClick(btnUnSelAll); }); });
    // itemChanged also reports changes made by the program, so code that sets check states must
    // hold settingChecks_ meanwhile. For a click on a check box it comes before itemClicked, which
    // ColumnListClick relies on.
    connect(ColumnList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { ListItemChanged(item); });
    connect(ColumnList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *) { Guarded([&] { ColumnListClick(ColumnList); }); });
}

// The title list has to exist before LoadColumnList fills it.
void TRsSetupForm::FormCreate(QObject *)
{
    FFieldTitles = std::make_unique<classlib::TStringList>();
    InstallPrintSetupDialog();
}

// After this FFieldTitles is null, so the column page may no longer be loaded.
void TRsSetupForm::FormDestroy(QObject *) { FFieldTitles.reset(); }

// The button colour marks a field that cannot be edited, white one that can. Only the look
// changes; enabling the edit is up to the caller.
void TRsSetupForm::SetEditColour(QWidget *edit, bool buttonFace)
{
    SetBaseColour(edit, buttonFace ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white));
}

// Changes the page from code without asking pgMainChanging, so it works with an empty column list
// too, and the visibility of Btn_PrintSetup stays as it was.
void TRsSetupForm::SetActivePage(QWidget *page)
{
    settingPage_ = true;
    pgMain->setCurrentWidget(page);
    // Set here as well because no signal comes when the page is already the current one.
    shownTab_ = pgMain->currentIndex();
    settingPage_ = false;
}

QWidget *TRsSetupForm::ActivePage() const { return pgMain->currentWidget(); }

// Also false when pgCustom is not in the tab widget: its index is then -1, which counts as not
// visible.
bool TRsSetupForm::CustomTabVisible() const { return pgMain->isTabVisible(pgMain->indexOf(pgCustom)); }

// Lets pgMainChanging veto a page change that has already happened. With an empty column list and
// tab 0 shown, a click on tab 1 arrives with index 1 and is refused, and tab 0 is selected again.
void TRsSetupForm::TabChanged(int index)
{
    if (settingPage_) {
        shownTab_ = index;
        return;
    }
    bool allow = true;
    Guarded([&] { pgMainChanging(pgMain, allow); });
    if (!allow) {
        // Switching back emits currentChanged again; the flag makes that nested call only record
        // the index instead of asking pgMainChanging a second time.
        settingPage_ = true;
        pgMain->setCurrentIndex(shownTab_);
        settingPage_ = false;
        return;
    }
    // Updated only once the change is allowed, since both the handler and the way back need the
    // old page.
    shownTab_ = index;
}

} // namespace quillmark::output
