#include "output/RvFormSetupDialog.h"

#include "classlib/Gbk.h"
#include "classlib/NumberText.h"
#include "output/PrinterCheck.h"
#include "report_service/ReportSafeCall.h"
#include "report_service/RvrptGlobal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;
using printing::TDevMode;
using printing::TRPPrinterDevice;

TRsSetupForm *RsSetupForm = nullptr;

namespace {

constexpr const char *kNoSortItem = "—请选择—";

QString Q(const char *gbk) { return toQString(gbk); }

// Turns the device's page to `orient` (0 portrait, 1 landscape) when its device-mode record
// says otherwise.
void SetDeviceOrientation(TRPPrinterDevice &device, int orient)
{
    const int16_t wanted = static_cast<int16_t>(orient + 1);
    const TDevMode *dm = device.HasDevMode() ? device.DevMode() : nullptr;
    if (dm && dm->dmOrientation != wanted) {
        if (TDevMode *w = device.LockDevMode()) {
            w->dmFields |= printing::DM_ORIENTATION;
            w->dmOrientation = wanted;
            device.UnlockDevMode();
        }
        device.SetDevModeChanged(true);
    }
}

// Fills a list of the device's choices (papers or sources); the first is chosen, then the one
// whose id the device-mode record `dm` holds in `field`, when there is a record.
template <class TInfo>
void FillDeviceChoices(QComboBox *box, const std::vector<TInfo> &items, const TDevMode *dm,
                       int16_t TDevMode::*field)
{
    box->clear();
    for (const TInfo &item : items)
        box->addItem(toQString(item.Name), item.Id);
    if (box->count() > 0) {
        box->setCurrentIndex(0);
        if (dm)
            for (int i = 0; i < box->count(); ++i)
                if (box->itemData(i).toInt() == dm->*field)
                    box->setCurrentIndex(i);
    }
}

QFont FaceFont(const char *gbkFamily, int pixelHeight)
{
    QFont font(toQString(gbkFamily));
    font.setPixelSize(pixelHeight);
    return font;
}

// A number text rounded to an integer, half to the even neighbour; nothing when the text is no
// finite number. Values beyond the 32-bit range are held at its ends.
std::optional<int> RoundedNumber(const QString &text)
{
    const auto v = classlib::TryStrToFloat(fromQString(text));
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    const double r = std::nearbyint(*v);
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int>(r);
}

std::optional<double> FiniteNumber(const QString &text)
{
    const auto v = classlib::TryStrToFloat(fromQString(text));
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// The number with at most one decimal ("0.#"): the value's 15 significant decimal digits are
// rounded half away from zero, so 2.25 gives "2.3" and 0.15 "0.2".
std::string FormatOneDecimal(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // value * 10 = digits * 10^(exponent - 13)
    std::string tenths;
    const int shift = exponent - 13;
    if (shift >= 0) {
        tenths = digits + std::string(static_cast<size_t>(shift), '0');
    } else {
        const int cut = -shift;
        const int keep = static_cast<int>(digits.size()) - cut;
        bool up = false;
        if (keep >= 0) {
            tenths = digits.substr(0, static_cast<size_t>(keep));
            up = keep < static_cast<int>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5';
        }
        if (up) {
            int i = static_cast<int>(tenths.size()) - 1;
            for (; i >= 0 && tenths[static_cast<size_t>(i)] == '9'; --i)
                tenths[static_cast<size_t>(i)] = '0';
            if (i < 0)
                tenths.insert(tenths.begin(), '1');
            else
                ++tenths[static_cast<size_t>(i)];
        }
    }
    size_t lead = tenths.find_first_not_of('0');
    tenths = lead == std::string::npos ? std::string() : tenths.substr(lead);
    if (tenths.empty())
        return "0";
    std::string whole = tenths.size() > 1 ? tenths.substr(0, tenths.size() - 1) : "0";
    const char decimal = tenths.back();
    std::string text = (value < 0 ? "-" : "") + whole;
    if (decimal != '0')
        text += std::string(".") + decimal;
    return text;
}

// Exit means the focus went to another control; a window that loses activation or a popup that
// opens does not leave the control.
bool IsExit(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

// The orientation pictures: a sheet with a folded corner and lines of text.
QPixmap PagePicture(int width, int height, bool landscape)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int sheetW = landscape ? width - 8 : width - 10;
    const int sheetH = landscape ? height - 10 : height - 8;
    const QRect sheet((width - sheetW) / 2, (height - sheetH) / 2, sheetW, sheetH);
    const int fold = 14;
    // Shadow, sheet, folded corner.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128));
    painter.drawRect(sheet.translated(3, 3));
    QPolygon outline;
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
    int y = letterBox.bottom() + 6;
    for (; y < sheet.bottom() - 6; y += 6)
        painter.drawLine(sheet.left() + 8, y, sheet.right() - 8, y);
    for (int yy = sheet.top() + 12; yy < letterBox.bottom(); yy += 6)
        painter.drawLine(letterBox.right() + 4, yy, sheet.right() - fold - 4 + (yy > sheet.top() + fold ? fold : 0), yy);
    return pixmap;
}

void SetBounds(QWidget *w, int left, int top, int width, int height) { w->setGeometry(left, top, width, height); }

// The dialog's radio buttons and check boxes have the class library's 13-pixel box with 4
// pixels before the text, so their captions fit the declared widths.
class TButtonMetricsStyle : public QProxyStyle {
public:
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

// The colour of an edit's field, in every state.
void SetBaseColour(QWidget *edit, const QColor &colour)
{
    QPalette p = edit->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, colour);
    edit->setPalette(p);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Edits

TEdit::TEdit(QWidget *parent) : QLineEdit(parent) {}

namespace {
// Limits typing (and pasting) to a number of characters; setText is not limited.
class TLengthValidator : public QValidator {
public:
    TLengthValidator(int length, QObject *parent) : QValidator(parent), length_(length) {}
    State validate(QString &input, int &) const override
    {
        return input.size() > length_ ? Invalid : Acceptable;
    }

private:
    int length_;
};
} // namespace

void TEdit::SetMaxLength(int length)
{
    maxLength_ = length;
    setValidator(length > 0 ? new TLengthValidator(length, this) : nullptr);
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (IsExit(event))
        emit Exited(this);
}

TSpinEdit::TSpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    SetText(QStringLiteral("0"));
}

int TSpinEdit::Value() const
{
    const auto v = classlib::TryStrToInt(fromQString(Text()));
    return v ? *v : MinValue;
}

int TSpinEdit::CheckValue(int value) const
{
    if (MaxValue != MinValue) {
        if (value < MinValue)
            return MinValue;
        if (value > MaxValue)
            return MaxValue;
    }
    return value;
}

void TSpinEdit::SetValue(int value) { SetText(QString::number(CheckValue(value))); }

QString TSpinEdit::Text() const { return lineEdit()->text(); }

void TSpinEdit::SetText(const QString &text) { lineEdit()->setText(text); }

void TSpinEdit::stepBy(int steps)
{
    if (isReadOnly())
        return;
    const long long next = static_cast<long long>(Value()) + static_cast<long long>(steps) * Increment;
    const long long bounded = std::clamp<long long>(next, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max());
    SetValue(static_cast<int>(bounded));
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TSpinEdit::validate(QString &input, int &) const
{
    if (maxLength_ > 0 && input.size() > maxLength_)
        return QValidator::Invalid;
    for (QChar c : input)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'+' && c != u'-' && c != u'.')
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusOutEvent(event);
    if (IsExit(event))
        emit Exited(this);
}

// ---------------------------------------------------------------------------------------------
// The page-setup dialog

template <class F> void TRsSetupForm::Guarded(F &&body)
{
    // Errors must not cross the event loop: the first one ends the dialog and ShowSetupForm
    // raises it again once the loop has returned.
    if (PendingError)
        return;
    try {
        body();
    } catch (...) {
        PendingError = std::current_exception();
        done(QDialog::Rejected);
    }
}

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
        const QRect desk = screen->availableGeometry();
        move(desk.center() - QPoint(width() / 2, height() / 2));
    }
    FormCreate(this);
}

TRsSetupForm::~TRsSetupForm()
{
    FormDestroy(this);
    if (RsSetupForm == this)
        RsSetupForm = nullptr;
}

void TRsSetupForm::BuildControls()
{
    const QFont sansLabel = FaceFont("Microsoft Sans Serif", 12);
    const QFont sansEdit = FaceFont("Microsoft Sans Serif", 11);
    auto *buttonStyle = new TButtonMetricsStyle;
    buttonStyle->setParent(this);

    auto name = [](QWidget *w, const char *objectName) { w->setObjectName(QString::fromLatin1(objectName)); };
    auto group = [&](QWidget *parent, const char *objectName, const char *title, int l, int t, int w, int h) {
        auto *box = new QGroupBox(Q(title), parent);
        name(box, objectName);
        SetBounds(box, l, t, w, h);
        return box;
    };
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
    edt_scale = spin(GroupBox4, "edt_scale", 118, 38, 54, 22, 1, 150, 5, 100, 6);
    edt_scale->setFont(sansEdit);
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
    for (TEdit *e : {edt_PageFrom, edt_PageTo}) {
        e->setEnabled(false);
        SetBaseColour(e, QApplication::palette().color(QPalette::Light));
    }

    GroupBox6 = group(pgGeneral, "GroupBox6", " 副本 ", 290, 241, 125, 62);
    Label3 = label(GroupBox6, "Label3", "份数：", 20, 32, 55, 15);
    edt_copies = spin(GroupBox6, "edt_copies", 60, 29, 48, 21, 1, 999, 1, 1, 4);

    GroupBox7 = group(pgGeneral, "GroupBox7", " 微调 (毫米) ", 3, 308, 412, 46);
    Label5 = label(GroupBox7, "Label5", "向下位移：", 12, 22, 63, 15);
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
    ScrollBox1->setWidgetResizable(false);
    auto *scrollContent = new QWidget;
    scrollContent->setObjectName(QStringLiteral("ScrollBox1Content"));
    scrollContent->resize(281, 225);
    {
        QPalette white = scrollContent->palette();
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
    ScrollBox1->setWidget(scrollContent);
    btnSelAll = button(GroupBox8, "btnSelAll", "全部选择", 322, 225, 75, 25);
    btnUnSelAll = button(GroupBox8, "btnUnSelAll", "全部取消", 322, 257, 75, 25);

    grp1 = group(pgCustom, "grp1", "设置报表排序列", 3, 308, 222, 49);
    cbbSortColumn = combo(grp1, "cbbSortColumn", 10, 19, 199, 20);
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
    for (TEdit *e : {edt_OffsetY, edt_OffsetX})
        connect(e, &TEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_OffsetYExit(s); }); });
    for (TEdit *e : {edt_PageFrom, edt_PageTo})
        connect(e, &TEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_PageFromExit(s); }); });
    connect(edt_copies, &TSpinEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_copiesExit(s); }); });
    connect(edt_scale, &TSpinEdit::Exited, this, [this](QObject *s) { Guarded([&] { edt_scaleExit(s); }); });
    connect(cmb_papers, &QComboBox::activated, this, [this](int) { Guarded([&] { cmb_papersSelect(cmb_papers); }); });
    connect(cmb_bins, &QComboBox::activated, this, [this](int) { Guarded([&] { cmb_binsSelect(cmb_bins); }); });
    connect(pgMain, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });
    connect(btnSelAll, &QPushButton::clicked, this, [this] { Guarded([&] { btnSelAllClick(btnSelAll); }); });
    connect(btnUnSelAll, &QPushButton::clicked, this, [this] { Guarded([&] { btnUnSelAllClick(btnUnSelAll); }); });
    connect(ColumnList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { ListItemChanged(item); });
    connect(ColumnList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *) { Guarded([&] { ColumnListClick(ColumnList); }); });
}

void TRsSetupForm::FormCreate(QObject *)
{
    FFieldTitles = std::make_unique<classlib::TStringList>();
    InstallPrintSetupDialog();
}

void TRsSetupForm::FormDestroy(QObject *) { FFieldTitles.reset(); }

void TRsSetupForm::SetEditColour(QWidget *edit, bool buttonFace)
{
    SetBaseColour(edit, buttonFace ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white));
}

void TRsSetupForm::SetActivePage(QWidget *page)
{
    settingPage_ = true;
    pgMain->setCurrentWidget(page);
    shownTab_ = pgMain->currentIndex();
    settingPage_ = false;
}

QWidget *TRsSetupForm::ActivePage() const { return pgMain->currentWidget(); }

bool TRsSetupForm::CustomTabVisible() const { return pgMain->isTabVisible(pgMain->indexOf(pgCustom)); }

void TRsSetupForm::TabChanged(int index)
{
    if (settingPage_) {
        shownTab_ = index;
        return;
    }
    bool allow = true;
    Guarded([&] { pgMainChanging(pgMain, allow); });
    if (!allow) {
        settingPage_ = true;
        pgMain->setCurrentIndex(shownTab_);
        settingPage_ = false;
        return;
    }
    shownTab_ = index;
}

// ---- Filling

void TRsSetupForm::InitFromConfig(const TPrintConfig &Config, int PageCount)
{
    FConfig = Config;
    FPageCount = PageCount;
    ApplyConfigToDevice();
    LoadDeviceInfo();

    if (FConfig.ScaleType == 0)
        rb_AutoScale->setChecked(true);
    if (FConfig.ScaleType == 1)
        rb_customscale->setChecked(true);
    edt_scale->SetValue(FConfig.Scale);

    rb_RangeAll->setChecked(true);
    rb_Range->setChecked(false);
    edt_PageFrom->setText(QStringLiteral("1"));
    edt_PageTo->setText(PageCount >= 2 ? QString::number(PageCount) : QStringLiteral("1"));

    edt_copies->SetValue(FConfig.Copies);
    edt_OffsetY->setText(toQString(classlib::FloatToStr(FConfig.OffSetY)));
    edt_OffsetX->setText(toQString(classlib::FloatToStr(FConfig.OffSetX)));

    if (!FConfig.SortFields.empty()) {
        FSortField = FConfig.SortFields.front().Field;
        FSortOrder = FConfig.SortFields.front().Order;
        if (FSortOrder == "1")
            rbDesc->setChecked(true);
        else
            rbAsc->setChecked(true);
    }

    chkYlqxqr->setChecked(report::GetParamValue(FConfig.ParamText, "PrintConfirm") == "1");
    chkYlqxqr->setVisible(report::GetParamValue(FConfig.ParamText, "chkYlqxqrVisible") == "1");
}

void TRsSetupForm::ApplyConfigToDevice()
{
    // The class library's global printer object has no counterpart here: the device is the
    // only printer state, so there is nothing to renew.
    TRPPrinterDevice &device = printing::PrinterDevice();
    if (FConfig.Valid) {
        device.EnsureInformationContext();
        if (!FConfig.DriverName.empty())
            device.SelectPrinter(FConfig.DriverName, true);
        if (!FConfig.Paper.empty())
            device.SelectPaper(FConfig.Paper, false);
        if (!FConfig.Bins.empty())
            device.SelectBin(FConfig.Bins, false);
        if (FConfig.Orient == 0 || FConfig.Orient == 1)
            SetDeviceOrientation(device, FConfig.Orient);
        if (FConfig.PageTo < FPageCount)
            FConfig.PageTo = FPageCount;
    } else {
        ResetPrintChoices(FConfig, FPageCount > 1 ? FPageCount : 1);
    }
}

void TRsSetupForm::LoadDeviceInfo()
{
    TRPPrinterDevice &device = printing::PrinterDevice();
    if (device.Printers().empty()) {
        lbl_DriverName->setText(Q("没有安装打印机！"));
        return;
    }
    device.EnsureInformationContext();
    const std::string port = device.Port();
    const std::string driver = port.empty() ? device.DeviceName() : device.DeviceName() + " on " + port;
    lbl_DriverName->setText(toQString(driver));

    // Without a device-mode record the first paper and source stay chosen and the orientation
    // buttons as they are.
    const TDevMode *dm = device.HasDevMode() ? device.DevMode() : nullptr;

    device.SetPapersSorted(true);
    FillDeviceChoices(cmb_papers, device.Papers(), dm, &TDevMode::dmPaperSize);

    device.SetBinsSorted(true);
    FillDeviceChoices(cmb_bins, device.Bins(), dm, &TDevMode::dmDefaultSource);

    if (dm) {
        const int16_t orientation = dm->dmOrientation;
        if (orientation == printing::DMORIENT_PORTRAIT)
            rb_portrait->setChecked(true);
        else if (orientation == printing::DMORIENT_LANDSCAPE)
            rb_landscape->setChecked(true);
    }

    FConfig.DriverName = fromQString(lbl_DriverName->text());
    FConfig.Paper = fromQString(cmb_papers->currentText());
    FConfig.Bins = fromQString(cmb_bins->currentText());
    FConfig.Orient = rb_portrait->isChecked() ? 0 : 1;
}

bool TRsSetupForm::LockForPositionReport(const std::string &ConfigFile)
{
    std::string msg;
    const bool position = report::IsPositionConfig(ConfigFile, msg);
    if (position) {
        rb_AutoScale->setChecked(true);
        rb_customscale->setChecked(false);
        edt_scale->SetValue(100);
        rb_RangeAll->setChecked(true);
        rb_Range->setChecked(false);
        edt_PageFrom->setText(QStringLiteral("1"));
        edt_PageTo->setText(QStringLiteral("1"));
        edt_copies->SetValue(1);
        for (QWidget *w : std::initializer_list<QWidget *>{rb_AutoScale, rb_customscale, edt_scale, rb_RangeAll,
                                                           rb_Range, edt_PageFrom, edt_PageTo, edt_copies})
            w->setEnabled(false);
    }
    return position;
}

bool TRsSetupForm::LockOrientationForModelReport(const std::string &ConfigFile)
{
    std::string msg;
    const bool model = report::IsModelConfig(ConfigFile, msg);
    if (model) {
        rb_portrait->setEnabled(false);
        rb_landscape->setEnabled(false);
    }
    return model;
}

bool TRsSetupForm::LoadColumnList(const std::string &ConfigFile)
{
    std::unique_ptr<classlib::TStrings> lines(new classlib::TStringList);
    classlib::TStrings *list = lines.get();
    classlib::TStrings *titles = FFieldTitles.get();
    std::string msg;
    if (!report::GetConfigFieldList(ConfigFile, list, titles, msg))
        return false;
    settingChecks_ = true;
    ColumnList->clear();
    for (int i = 0; i < list->Count(); ++i) {
        const std::string &line = list->Strings(i);
        auto *item = new QListWidgetItem(toQString(line.empty() ? std::string() : line.substr(1)));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(!line.empty() && line[0] == '1' ? Qt::Checked : Qt::Unchecked);
        ColumnList->addItem(item);
    }
    settingChecks_ = false;

    cbbSortColumn->clear();
    cbbSortColumn->addItem(Q(kNoSortItem));
    for (int i = 0; i < FFieldTitles->Count(); ++i)
        cbbSortColumn->addItem(toQString(FFieldTitles->ValueFromIndex(i)));
    int chosen = 0;
    // Only a sort field that names a column can choose a title; nothing else matches item 0's
    // neighbours by accident.
    const int entry = FSortField.empty() ? -1 : FFieldTitles->IndexOfName(FSortField);
    if (entry >= 0) {
        const std::string title = FFieldTitles->ValueFromIndex(entry);
        for (int i = 0; i < cbbSortColumn->count(); ++i)
            if (classlib::SameText(fromQString(cbbSortColumn->itemText(i)), title)) {
                chosen = i;
                break;
            }
    }
    cbbSortColumn->setCurrentIndex(chosen);
    return true;
}

bool TRsSetupForm::SaveColumnList(const std::string &ConfigFile)
{
    std::string states;
    for (int i = 0; i < ColumnList->count(); ++i)
        states += report::IfThenStr(ColumnList->item(i)->checkState() == Qt::Checked, "1", "0");
    if (states.empty())
        return true;
    std::string msg;
    return report::SetConfigFieldList(ConfigFile, states, msg);
}

bool TRsSetupForm::SavePrintConfig(const std::string &SetupFile, const std::string &ConfigFile, std::string &Msg)
{
    FConfig.DriverName = fromQString(lbl_DriverName->text());
    FConfig.Paper = fromQString(cmb_papers->currentText());
    FConfig.Bins = fromQString(cmb_bins->currentText());
    FConfig.Orient = report::IfThenInt(rb_portrait->isChecked(), 0, 1);
    FConfig.ScaleType = report::IfThenInt(rb_AutoScale->isChecked(), 0, 1);
    if (FConfig.ScaleType == 1)
        FConfig.Scale = edt_scale->CheckValue(edt_scale->Value());
    FConfig.RangeType = report::IfThenInt(rb_RangeAll->isChecked(), 0, 1);
    // The exit handlers have normalised the texts; a text that still is no number keeps the
    // record's value rather than inventing one.
    if (FConfig.RangeType == 1) {
        if (auto v = classlib::TryStrToInt(fromQString(edt_PageFrom->text())))
            FConfig.PageFrom = *v;
        if (auto v = classlib::TryStrToInt(fromQString(edt_PageTo->text())))
            FConfig.PageTo = *v;
    }
    FConfig.Copies = edt_copies->CheckValue(edt_copies->Value());
    if (auto v = FiniteNumber(edt_OffsetY->text()))
        FConfig.OffSetY = *v;
    if (auto v = FiniteNumber(edt_OffsetX->text()))
        FConfig.OffSetX = *v;

    TSetupDialogValues dialog;
    dialog.ConfirmVisible = !chkYlqxqr->isHidden();
    dialog.ConfirmChecked = chkYlqxqr->isChecked();
    const int sortIndex = cbbSortColumn->currentIndex();
    if (sortIndex > 0) {
        const std::string title = fromQString(cbbSortColumn->currentText());
        int entry = -1;
        for (int i = 0; i < FFieldTitles->Count() && entry < 0; ++i)
            if (FFieldTitles->ValueFromIndex(i) == title)
                entry = i;
        if (entry >= 0) {
            report::TSort sort;
            sort.Field = FFieldTitles->Names(entry);
            sort.Order = rbAsc->isChecked() ? "0" : "1";
            dialog.SortFields.push_back(sort);
            dialog.SortText = sort.Order + sort.Field;
        } else {
            dialog.KeepSort = true;
        }
    }
    return WritePrintConfig(SetupFile, ConfigFile, FConfig, dialog, Msg);
}

// ---- Handlers

void TRsSetupForm::Btn_PrintSetupClick(QObject *)
{
    printing::PrinterDevice().PrintSetupDialog();
    LoadDeviceInfo();
}

void TRsSetupForm::rb_portraitClick(QObject *)
{
    img_portrait->setVisible(rb_portrait->isChecked());
    img_landscape->setVisible(rb_landscape->isChecked());
    FConfig.Orient = rb_portrait->isChecked() ? 0 : 1;
    TRPPrinterDevice &device = printing::PrinterDevice();
    SetDeviceOrientation(device, FConfig.Orient);
}

void TRsSetupForm::rb_AutoScaleClick(QObject *)
{
    edt_scale->setEnabled(rb_customscale->isChecked());
    SetEditColour(edt_scale, rb_AutoScale->isChecked());
}

void TRsSetupForm::rb_RangeAllClick(QObject *)
{
    for (TEdit *e : {edt_PageFrom, edt_PageTo}) {
        e->setEnabled(rb_Range->isChecked());
        SetEditColour(e, rb_RangeAll->isChecked());
    }
}

void TRsSetupForm::edt_OffsetYExit(QObject *Sender)
{
    auto *edit = qobject_cast<QLineEdit *>(Sender);
    if (!edit)
        return;
    if (auto v = FiniteNumber(edit->text())) {
        edit->setText(toQString(FormatOneDecimal(*v)));
    } else {
        const double kept = edit->objectName() == QLatin1String("edt_OffsetY") ? FConfig.OffSetY : FConfig.OffSetX;
        edit->setText(toQString(classlib::FloatToStr(kept)));
    }
}

void TRsSetupForm::edt_copiesExit(QObject *)
{
    const auto v = RoundedNumber(edt_copies->Text());
    edt_copies->SetValue(v ? *v : FConfig.Copies);
}

void TRsSetupForm::edt_scaleExit(QObject *)
{
    const auto v = RoundedNumber(edt_scale->Text());
    edt_scale->SetValue(v ? *v : FConfig.Scale);
}

void TRsSetupForm::edt_PageFromExit(QObject *Sender)
{
    auto *edit = qobject_cast<QLineEdit *>(Sender);
    if (!edit)
        return;
    const bool first = edit->objectName() == QLatin1String("edt_PageFrom");
    const auto typed = RoundedNumber(edit->text());
    int value = typed ? *typed : (first ? FConfig.PageFrom : FConfig.PageTo);
    if (first) {
        if (value < 1)
            value = 1;
        const auto last = classlib::TryStrToInt(fromQString(edt_PageTo->text()));
        if (last && value > *last)
            value = *last;
    } else {
        if (value < 1)
            value = FConfig.PageTo;
        const auto from = classlib::TryStrToInt(fromQString(edt_PageFrom->text()));
        if (from && value < *from)
            value = *from;
        if (FPageCount > 0 && value > FPageCount)
            value = FPageCount;
    }
    edit->setText(QString::number(value));
}

void TRsSetupForm::cmb_papersSelect(QObject *)
{
    FConfig.Paper = fromQString(cmb_papers->currentText());
    printing::PrinterDevice().SelectPaper(FConfig.Paper, false);
}

void TRsSetupForm::cmb_binsSelect(QObject *)
{
    FConfig.Bins = fromQString(cmb_bins->currentText());
    printing::PrinterDevice().SelectBin(FConfig.Bins, false);
}

void TRsSetupForm::pgMainChanging(QObject *, bool &AllowChange)
{
    if (ColumnList->count() == 0) {
        AllowChange = false;
        return;
    }
    if (pgMain->widget(shownTab_) == pgGeneral)
        Btn_PrintSetup->hide();
    else
        Btn_PrintSetup->show();
}

void TRsSetupForm::Btn_OKClick(QObject *)
{
    if (ColumnList->count() > 0) {
        bool any = false;
        for (int i = 0; i < ColumnList->count() && !any; ++i)
            any = ColumnList->item(i)->checkState() == Qt::Checked;
        if (!any) {
            // Owned by the application, not by the dialog.
            QMessageBox box(QMessageBox::NoIcon, Q("提示"), Q("请至少选择一个可以显示的列！"), QMessageBox::Ok);
            box.setObjectName(QStringLiteral("NoColumnMessage"));
            box.exec();
            return;
        }
    }
    accept();
}

void TRsSetupForm::btnSelAllClick(QObject *)
{
    settingChecks_ = true;
    for (int i = 0; i < ColumnList->count(); ++i)
        ColumnList->item(i)->setCheckState(Qt::Checked);
    settingChecks_ = false;
}

void TRsSetupForm::btnUnSelAllClick(QObject *)
{
    settingChecks_ = true;
    for (int i = 0; i < ColumnList->count(); ++i)
        ColumnList->item(i)->setCheckState(Qt::Unchecked);
    settingChecks_ = false;
}

void TRsSetupForm::ListItemChanged(QListWidgetItem *)
{
    // Only the user's click on a check box counts; the program's own changes do not.
    if (!settingChecks_)
        Guarded([&] { ColumnListClickCheck(ColumnList); });
}

void TRsSetupForm::ColumnListClickCheck(QObject *) { FCheckClicked = true; }

void TRsSetupForm::ColumnListClick(QObject *)
{
    QListWidgetItem *item = ColumnList->currentItem();
    if (item && item->isSelected() && !FCheckClicked) {
        settingChecks_ = true;
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        settingChecks_ = false;
    } else {
        FCheckClicked = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Entry point

bool ShowSetupForm(const std::string &SetupFile, const std::string &ConfigFile, int PageCount, int Copies,
                   int Scale, TPrintConfig &Config, std::string &Msg, int Mode)
{
    if (!PrinterInstalled()) {
        Msg = "请先安装打印机！";
        return false;
    }
    TPrintConfig c = Config;
    if (Copies != 0)
        c.Copies = Copies;
    if (Scale != 0)
        c.Scale = Scale;

    struct Release {
        ~Release()
        {
            delete RsSetupForm;
            RsSetupForm = nullptr;
        }
    } release;
    delete RsSetupForm;
    RsSetupForm = new TRsSetupForm(nullptr);
    TRsSetupForm &form = *RsSetupForm;

    form.InitFromConfig(c, PageCount);
    if (!form.LockForPositionReport(ConfigFile))
        form.LockOrientationForModelReport(ConfigFile);
    form.LoadColumnList(ConfigFile);
    form.pgMain->setTabVisible(form.pgMain->indexOf(form.pgCustom), form.ColumnList->count() >= 1);
    if (Mode == 0) {
        form.SetActivePage(form.pgGeneral);
        form.Btn_PrintSetup->show();
    } else if (Mode == 1 && form.CustomTabVisible()) {
        form.SetActivePage(form.pgCustom);
        form.Btn_PrintSetup->hide();
    }

    // An error raised by a handler while the dialog was being filled ends the call before the
    // dialog is shown.
    if (form.PendingError)
        std::rethrow_exception(form.PendingError);
    const int result = form.exec();
    if (form.PendingError)
        std::rethrow_exception(form.PendingError);
    if (result != QDialog::Accepted) {
        Msg = "1";
        return true;
    }
    const bool saved = form.SavePrintConfig(SetupFile, ConfigFile, Msg);
    const bool columns = saved ? form.SaveColumnList(ConfigFile) : false;
    Config = form.FConfig;
    if (saved)
        Msg = "0";
    return saved && columns;
}

// ---------------------------------------------------------------------------------------------
// The print-setup dialog

TRsPrintSetupDialog::TRsPrintSetupDialog(TRPPrinterDevice &device, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      device_(device)
{
    setObjectName(QStringLiteral("RsPrintSetupDialog"));
    setWindowTitle(Q("打印设置"));
    setFixedSize(424, 262);
    setFont(FaceFont("宋体", 12));

    auto label = [](QWidget *parent, const char *text, int l, int t, int w, int h) {
        auto *lbl = new QLabel(Q(text), parent);
        SetBounds(lbl, l, t, w, h);
        return lbl;
    };
    auto named = [](QWidget *w, const char *objectName) { w->setObjectName(QString::fromLatin1(objectName)); };

    auto *printerBox = new QGroupBox(Q(" 打印机 "), this);
    named(printerBox, "grpPrinter");
    SetBounds(printerBox, 8, 6, 408, 118);
    QLabel *nameLabel = label(printerBox, "名称(&N)：", 12, 22, 64, 20);
    cmbPrinter = new QComboBox(printerBox);
    named(cmbPrinter, "cmbPrinter");
    SetBounds(cmbPrinter, 80, 20, 316, 22);
    nameLabel->setBuddy(cmbPrinter);
    label(printerBox, "状态：", 12, 50, 64, 18);
    lblStatus = label(printerBox, "", 80, 50, 316, 18);
    named(lblStatus, "lblStatus");
    label(printerBox, "类型：", 12, 70, 64, 18);
    lblType = label(printerBox, "", 80, 70, 316, 18);
    named(lblType, "lblType");
    label(printerBox, "位置：", 12, 90, 64, 18);
    lblWhere = label(printerBox, "", 80, 90, 316, 18);
    named(lblWhere, "lblWhere");

    auto *paperBox = new QGroupBox(Q(" 纸张 "), this);
    named(paperBox, "grpPaper");
    SetBounds(paperBox, 8, 130, 268, 90);
    QLabel *sizeLabel = label(paperBox, "大小(&Z)：", 12, 24, 64, 20);
    cmbPaper = new QComboBox(paperBox);
    named(cmbPaper, "cmbPaper");
    SetBounds(cmbPaper, 80, 22, 176, 22);
    sizeLabel->setBuddy(cmbPaper);
    QLabel *sourceLabel = label(paperBox, "来源(&S)：", 12, 56, 64, 20);
    cmbSource = new QComboBox(paperBox);
    named(cmbSource, "cmbSource");
    SetBounds(cmbSource, 80, 54, 176, 22);
    sourceLabel->setBuddy(cmbSource);

    auto *orientBox = new QGroupBox(Q(" 方向 "), this);
    named(orientBox, "grpOrientation");
    SetBounds(orientBox, 284, 130, 132, 90);
    rbPortrait = new QRadioButton(Q("纵向(&O)"), orientBox);
    named(rbPortrait, "rbPortrait");
    SetBounds(rbPortrait, 20, 26, 100, 18);
    rbLandscape = new QRadioButton(Q("横向(&A)"), orientBox);
    named(rbLandscape, "rbLandscape");
    SetBounds(rbLandscape, 20, 54, 100, 18);

    btnOK = new QPushButton(Q("确定"), this);
    named(btnOK, "btnOK");
    SetBounds(btnOK, 260, 229, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(Q("取消"), this);
    named(btnCancel, "btnCancel");
    SetBounds(btnCancel, 341, 229, 75, 25);
    btnCancel->setAutoDefault(false);

    connect(cmbPrinter, &QComboBox::activated, this, [this](int index) { PrinterChosen(index); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TRsPrintSetupDialog::~TRsPrintSetupDialog() = default;

void TRsPrintSetupDialog::FillFromDevice()
{
    const std::vector<std::string> &printers = device_.Printers();
    cmbPrinter->clear();
    for (const std::string &p : printers)
        cmbPrinter->addItem(toQString(p));
    cmbPrinter->setCurrentIndex(device_.PrinterIndex());

    TRPPrinterDevice::TPrinterStatus status;
    const std::string name = device_.DeviceName();
    std::string state;
    if (!name.empty() && device_.QueryStatus(name, status)) {
        if (!status.AcceptingJobs || status.State == 5)
            state = "已暂停";
        else if (status.State == 4)
            state = "正在打印";
        else if (status.State == 3)
            state = "就绪";
    }
    lblStatus->setText(toQString(state));
    lblType->setText(toQString(device_.Description()));
    lblWhere->setText(toQString(device_.Port()));

    const TDevMode *dm = device_.HasDevMode() ? device_.DevMode() : nullptr;
    cmbPaper->clear();
    int paper = -1;
    for (const printing::TPaperInfo &p : device_.Papers()) {
        cmbPaper->addItem(toQString(p.Name), p.Id);
        if (dm && p.Id == dm->dmPaperSize && paper < 0)
            paper = cmbPaper->count() - 1;
    }
    cmbPaper->setCurrentIndex(paper);
    cmbSource->clear();
    int bin = -1;
    for (const printing::TBinInfo &b : device_.Bins()) {
        cmbSource->addItem(toQString(b.Name), b.Id);
        if (dm && b.Id == dm->dmDefaultSource && bin < 0)
            bin = cmbSource->count() - 1;
    }
    cmbSource->setCurrentIndex(bin);
    const bool landscape = dm && dm->dmOrientation == printing::DMORIENT_LANDSCAPE;
    rbLandscape->setChecked(landscape);
    rbPortrait->setChecked(!landscape);
    const bool any = !printers.empty();
    btnOK->setEnabled(any);
}

void TRsPrintSetupDialog::PrinterChosen(int index)
{
    if (index != device_.PrinterIndex())
        device_.SelectPrinterIndex(index);
    FillFromDevice();
}

bool TRsPrintSetupDialog::Execute()
{
    savedIndex_ = device_.PrinterIndex();
    savedHasDevMode_ = device_.HasDevMode();
    if (savedHasDevMode_)
        savedDevMode_ = *device_.DevMode();
    savedChanged_ = device_.DevModeChanged();
    FillFromDevice();

    if (exec() != QDialog::Accepted) {
        if (device_.PrinterIndex() != savedIndex_ && savedIndex_ >= 0)
            device_.SelectPrinterIndex(savedIndex_);
        if (savedHasDevMode_)
            if (TDevMode *dm = device_.LockDevMode()) {
                *dm = savedDevMode_;
                device_.UnlockDevMode();
            }
        device_.SetDevModeChanged(savedChanged_);
        return false;
    }
    // A paper or source the dialog could not show (a user size) stays as it is.
    if (cmbPaper->currentIndex() >= 0)
        device_.SelectPaper(fromQString(cmbPaper->currentText()), true);
    if (cmbSource->currentIndex() >= 0)
        device_.SelectBin(fromQString(cmbSource->currentText()), true);
    if (device_.HasDevMode()) {
        const int16_t wanted = rbLandscape->isChecked() ? printing::DMORIENT_LANDSCAPE : printing::DMORIENT_PORTRAIT;
        if (TDevMode *dm = device_.LockDevMode()) {
            dm->dmFields |= printing::DM_ORIENTATION;
            dm->dmOrientation = wanted;
            device_.UnlockDevMode();
        }
        device_.SetDevModeChanged(true);
    }
    return true;
}

void InstallPrintSetupDialog()
{
    printing::PrinterDevice().SetPrintSetupDialog([](TRPPrinterDevice &device) {
        TRsPrintSetupDialog dialog(device, QApplication::activeModalWidget());
        return dialog.Execute();
    });
}

} // namespace quillmark::output
