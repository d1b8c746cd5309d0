// Texts a user reads in the page-setup dialog and the preview's fields: the printer label of a
// long name, and Chinese buttons and context menus whatever Qt's own language is, without
// touching the host's widgets.
#include "output/ChineseUi.h"
#include "output/RvFormPreviewModal.h"
#include "output/RvFormSetupDialog.h"

#include "TestEnv.h"
#include "fixtures/setup_dialog/SetupDialogFixture.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace quillmark;
using namespace quillmark::output;
using namespace quillmark::test::setupdialog;

namespace {

// ---- The printer label ----------------------------------------------------------------------

struct LabelCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    std::string text;
    bool elided;
};

// Holds no state; it only ties the label test to its LabelCase parameter.
class SetupDialogPrinterLabel : public ::testing::TestWithParam<LabelCase> {};

const std::string kLongPath = "qmpdf:/srv/print/spool/department-of-accounts/second-floor/queues/out/Office";

} // namespace

// Each case sets one text and measures what the label would draw. A text that fits is shown
// unchanged without a tool tip; a longer one is shortened, and the tool tip then carries the
// whole.
TEST_P(SetupDialogPrinterLabel, FitsItsBoundsWithTheWholeTextAsToolTip)
{
    const LabelCase &c = GetParam();
    TRsSetupForm form;
    QLabel *label = form.lbl_DriverName;
    const QString whole = Q(c.text);
    form.SetDriverNameText(whole);
    // The form hands back the full text even when the label shows a shortened one. Code that reads
    // the printer's name must use this and not the label's text.
    EXPECT_EQ(form.DriverNameText(), whole);
    // The label keeps its size whatever the text is, so the text has to be fitted to the label.
    EXPECT_EQ(label->geometry(), QRect(10, 15, 247, 26));
    const QRect box = label->contentsRect();
    // Measured with word wrap, so a text may use more than one line as long as the lines together
    // stay within the box.
    const QRect drawn = label->fontMetrics().boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                                          label->text());
    EXPECT_LE(drawn.width(), box.width()) << S(label->text());
    EXPECT_LE(drawn.height(), box.height()) << S(label->text());
    if (c.elided) {
        EXPECT_NE(label->text(), whole);
        EXPECT_TRUE(label->text().contains(QChar(0x2026))) << S(label->text());
        // Elided in the middle: the printer's name at the start, the end of the address at the end.
        EXPECT_TRUE(label->text().startsWith(whole.left(6))) << S(label->text());
        // For LongAddress both ends are "Office": the queue name in front and the last part of the
        // path behind. For LongName they are "Accoun" and "ffices".
        EXPECT_TRUE(label->text().endsWith(whole.right(6))) << S(label->text());
        EXPECT_EQ(label->toolTip(), whole);
    } else {
        EXPECT_EQ(label->text(), whole);
        EXPECT_TRUE(label->toolTip().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SetupDialogPrinterLabel, ::testing::Values(
    LabelCase{"ShortName", "Office", false},
    LabelCase{"ShortNameAndPort", "Office on qmpdf:/out/Office", false},
    LabelCase{"NoPrinter", "没有安装打印机！", false},
    LabelCase{"LongAddress", "Office on " + kLongPath, true},
    LabelCase{"LongName", "Accounting-department-second-floor-colour-laser-printer-duplex-unit-for-invoices-and-monthly-statements-of-the-branch-offices", true},
    LabelCase{"LongChineseName", "财务部二楼彩色激光打印机双面打印机财务部二楼彩色激光打印机双面打印机财务部二楼彩色激光打印机 on " + kLongPath, true}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Message boxes --------------------------------------------------------------------------

namespace {

// Sorted, because the order of a message box's buttons depends on the platform's style. Two boxes
// can then be compared by their texts alone.
std::vector<QString> ButtonTexts(QMessageBox *box)
{
    std::vector<QString> texts;
    for (QAbstractButton *b : box->buttons())
        texts.push_back(b->text());
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

TEST(SetupDialogTexts, NoColumnMessageHasAChineseOkButton)
{
    const std::string dir = test::ScratchDir("SetupDialogTextsNoColumn");
    const std::string list = WriteConfig(dir, "sales.xml", kListConfig);
    TRsSetupForm form;
    ASSERT_TRUE(form.LoadColumnList(list));
    // With every column unselected, OK has nothing to print and brings up the message under test.
    form.btnUnSelAllClick(nullptr);
    std::vector<QString> texts;
    QString name;
    // Has to be waiting before Btn_OKClick, which opens the box and does not return until it is
    // closed. The texts are read before accept, while the box is still open.
    WhenModal<QMessageBox>([&](QMessageBox *box) {
        name = box->objectName();
        texts = ButtonTexts(box);
        box->accept();
    });
    form.Btn_OKClick(form.Btn_OK);
    EXPECT_EQ(name, QStringLiteral("NoColumnMessage"));
    // Comparing the whole list also proves that there is no second button.
    EXPECT_EQ(texts, std::vector<QString>{Q("确定")});
}

TEST(SetupDialogTexts, StandardButtonsOfAnyBoxAndTheHostsBoxesStayAsTheyAre)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    // Stands for a box of the host program that exists while ours is changed. It is never passed
    // to SetChineseButtons, so its texts must be the same before and after.
    QMessageBox host(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("t"),
                     QMessageBox::Ok | QMessageBox::Cancel);
    const std::vector<QString> hostBefore = ButtonTexts(&host);
    SetChineseButtons(box);
    EXPECT_EQ(S(box.button(QMessageBox::Ok)->text()), "确定");
    EXPECT_EQ(S(box.button(QMessageBox::Cancel)->text()), "取消");
    EXPECT_EQ(S(box.button(QMessageBox::Yes)->text()), "是(&Y)");
    EXPECT_EQ(S(box.button(QMessageBox::No)->text()), "否(&N)");
    // The roles stay: Esc and the result codes are Qt's.
    EXPECT_EQ(box.standardButton(box.button(QMessageBox::Cancel)), QMessageBox::Cancel);
    EXPECT_EQ(ButtonTexts(&host), hostBefore);
    // A style may put a mnemonic mark into the text, so "&OK" and "OK" both pass.
    EXPECT_EQ(host.button(QMessageBox::Ok)->text().remove(u'&'), QStringLiteral("OK"));
}

// ---- Context menus --------------------------------------------------------------------------

namespace {

struct MenuSeen {
    std::vector<std::string> texts;   // GBK, without the shortcut after a tab
    std::vector<QString> names;
};

// Opens the field's context menu as the menu key does, reads it and closes it (or runs `then`
// on it, which must close it).
MenuSeen OpenMenu(QWidget *target, std::function<void(QMenu *)> then = {})
{
    // Filled from inside the timer's handler, which holds references to the locals here. The
    // function must not return while that timer can still fire.
    MenuSeen seen;
    bool found = false;
    // A menu that runs its own event loop keeps sendEvent from returning, so code after it could
    // not read the menu. The timer fires in whichever loop is running, the menu's or the waiting
    // one below.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped first, so that the menu is not read twice if `then` lets events run. The timer
        // is released later because this is its own signal handler.
        timer->stop();
        timer->deleteLater();
        found = true;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QString text = a->text();
            // Cuts at the tab that separates the shortcut: "&Undo\tCtrl+Z" has it at index 5 and
            // gives "&Undo". A text without a tab is kept whole.
            seen.texts.push_back(S(text.left(text.indexOf(u'\t') >= 0 ? text.indexOf(u'\t') : text.size())));
            seen.names.push_back(a->objectName());
        }
        if (then)
            then(menu);
        else
            menu->close();
    });
    timer->start();
    // Carries the position twice, in the widget's coordinates and on the screen, as a context menu
    // event requires.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    // A line edit's menu is not modal: wait until it was read.
    for (int i = 0; i < 2000 && !found; ++i)
        QTest::qWait(5);
    // The wait gives up after 2000 turns of 5 ms, about ten seconds. The failure is recorded but
    // the function goes on, so the timer is still cleaned up and the caller gets an empty list.
    EXPECT_TRUE(found) << "no context menu";
    // Only a timer that never found a menu is still owned here; the other one has already been
    // scheduled for deletion.
    if (!found)
        delete timer;
    return seen;
}

// Compared as a whole, so the order of the entries and their mnemonics count as well as the words.
const std::vector<std::string> kEditMenu = {"撤销(&U)", "恢复(&R)", "剪切(&T)", "复制(&C)",
                                            "粘贴(&P)", "删除(&D)", "全选(&A)"};
// The edit field's seven entries followed by the two steps of a spin box.
const std::vector<std::string> kSpinMenu = {"撤销(&U)", "恢复(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)",
                                            "删除(&D)", "全选(&A)", "向上(&S)", "向下(&D)"};

// Each text needs at least one byte from 0x80 up, as GBK's Chinese characters have; "&Undo" has
// none and fails. An empty list passes, so callers also check that the menu had entries.
bool AllChinese(const std::vector<std::string> &texts)
{
    for (const std::string &t : texts) {
        bool wide = false;
        for (unsigned char ch : t)
            wide = wide || ch >= 0x80;
        if (!wide)
            return false;
    }
    return true;
}

} // namespace

TEST(SetupDialogTexts, EditFieldsHaveChineseContextMenus)
{
    TRsSetupForm form;
    form.show();
    for (TEdit *e : {form.edt_PageFrom, form.edt_PageTo, form.edt_OffsetY, form.edt_OffsetX}) {
        // Qt does not deliver context menu events to a disabled widget, and no menu would open.
        e->setEnabled(true);
        const MenuSeen seen = OpenMenu(e);
        EXPECT_EQ(seen.texts, kEditMenu) << S(e->objectName());
        EXPECT_TRUE(AllChinese(seen.texts)) << S(e->objectName());
    }
    for (TSpinEdit *s : {form.edt_scale, form.edt_copies}) {
        s->setEnabled(true);
        // The menu key reaches the field's inner edit first; the spin edit shows its menu.
        QWidget *inner = s->findChild<QLineEdit *>();
        ASSERT_NE(inner, nullptr);
        const MenuSeen seen = OpenMenu(inner);
        EXPECT_EQ(seen.texts, kSpinMenu) << S(s->objectName());
        EXPECT_TRUE(AllChinese(seen.texts)) << S(s->objectName());
    }
}

TEST(SetupDialogTexts, PreviewFieldsHaveChineseContextMenus)
{
    // The page, copies and zoom fields of both preview windows are of this class.
    QWidget window;
    auto *field = new TPreviewEdit(&window);
    window.show();
    const MenuSeen seen = OpenMenu(field);
    EXPECT_EQ(seen.texts, kEditMenu);
}

TEST(SetupDialogTexts, TheMenusStillDoWhatTheySay)
{
    TRsSetupForm form;
    form.show();
    // A known start value: one step up from 3 must give 4.
    form.edt_copies->SetValue(3);
    OpenMenu(form.edt_copies, [](QMenu *menu) {
        // Matches by the beginning of the text, so the mnemonic and a shortcut after it do not
        // matter.
        for (QAction *a : menu->actions())
            if (S(a->text()).rfind("向上", 0) == 0)
                menu->setActiveAction(a);
        // Return triggers the active entry and closes the menu, which OpenMenu demands of its
        // `then` step.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    EXPECT_EQ(form.edt_copies->Value(), 4);

    form.edt_OffsetY->setText(QStringLiteral("12"));
    // Clears any selection, so the "12" found selected at the end comes from the menu entry.
    form.edt_OffsetY->deselect();
    OpenMenu(form.edt_OffsetY, [](QMenu *menu) {
        for (QAction *a : menu->actions())
            if (S(a->text()).rfind("全选", 0) == 0)
                a->trigger();
        // Triggering an action from code leaves the menu open, so it is closed here.
        menu->close();
    });
    EXPECT_EQ(form.edt_OffsetY->selectedText(), QStringLiteral("12"));
}

TEST(SetupDialogTexts, OtherFieldsOfTheHostKeepQtsMenus)
{
    QWidget host;
    auto *edit = new QLineEdit(&host);
    auto *spin = new QSpinBox(&host);
    spin->move(0, 40);
    host.show();
    const MenuSeen plain = OpenMenu(edit);
    // Needed before the next check, because AllChinese is true for an empty list.
    ASSERT_FALSE(plain.texts.empty());
    EXPECT_FALSE(AllChinese(plain.texts));
    EXPECT_EQ(plain.texts.front(), "&Undo");

    // Given the Chinese menu, any spin box of Qt's shows it too; asking twice changes nothing.
    UseChineseContextMenu(spin);
    UseChineseContextMenu(spin);
    const MenuSeen chinese = OpenMenu(spin->findChild<QLineEdit *>());
    EXPECT_EQ(chinese.texts, kSpinMenu);
}

namespace {

// A host that runs in German: Qt's own texts come through its translator.
class TGermanHost : public QTranslator {
public:
    // A translator without a loaded file counts as empty, and installTranslator returns false for
    // an empty one.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Turned into strings so that the comparisons below go by content and not by pointer.
        const std::string c = context, s = source;
        if (c == "QLineEdit" && s == "&Undo")
            return QStringLiteral("&Rückgängig");
        if (c == "QLineEdit" && s == "Cu&t")
            return QStringLiteral("&Ausschneiden");
        if (c == "QAbstractSpinBox" && s == "&Step up")
            return QStringLiteral("&Erhöhen");
        if (c == "QPlatformTheme" && s == "OK")
            return QStringLiteral("Jawohl");
        // A null string means "no translation here", and Qt goes on to other translators or the
        // source text. Only the four texts above turn German.
        return QString();
    }
};

} // namespace

TEST(SetupDialogTexts, ChineseWhateverTheHostsTranslators)
{
    TGermanHost german;
    // Installed before any widget is built, so the form's fields and boxes are created in a German
    // host.
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    {
        // The inner block destroys all widgets while the translator is still installed, so its
        // removal meets none of them.
        TRsSetupForm form;
        form.show();
        form.edt_PageFrom->setEnabled(true);
        form.edt_copies->setEnabled(true);
        EXPECT_EQ(OpenMenu(form.edt_PageFrom).texts, kEditMenu);
        EXPECT_EQ(OpenMenu(form.edt_copies->findChild<QLineEdit *>()).texts, kSpinMenu);

        QMessageBox ours(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("t"), QMessageBox::Ok);
        SetChineseButtons(ours);
        EXPECT_EQ(S(ours.button(QMessageBox::Ok)->text()), "确定");

        // The host's own widgets speak German.
        QLineEdit host;
        host.show();
        // Undo is the menu's first entry. Seeing it in German proves that the translator is at
        // work, without which the Chinese texts above would show little.
        EXPECT_EQ(OpenMenu(&host).texts.front(), S(QStringLiteral("&Rückgängig")));
        QMessageBox hostBox(QMessageBox::NoIcon, QStringLiteral("t"), QStringLiteral("t"), QMessageBox::Ok);
        // The same proof for buttons: an untouched box takes its OK text from the translator.
        EXPECT_EQ(hostBox.button(QMessageBox::Ok)->text(), QStringLiteral("Jawohl"));
    }
    QCoreApplication::removeTranslator(&german);
}
