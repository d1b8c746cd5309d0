#include "output/ChineseUi.h"

#include "classlib/Gbk.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace quillmark::output {

using classlib::toQString;

namespace {

constexpr const char *kFilterName = "quillmarkChineseMenu";

// Watches the edit that builds the context menu (a QLineEdit, or a spin box's own line edit):
// each menu it creates gets its Chinese texts right before it is laid out and shown.
class TChineseMenuFilter : public QObject {
public:
    explicit TChineseMenuFilter(QObject *parent) : QObject(parent) { setObjectName(QLatin1String(kFilterName)); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            // The child is still being built: only its QObject part can be used here.
            if (child->isWidgetType() && child != this)
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Polish) {
            // Polished while its actions are being added: translate them once all are there,
            // when it is about to be laid out and shown.
            if (auto *menu = qobject_cast<QMenu *>(watched)) {
                connect(menu, &QMenu::aboutToShow, menu, [menu] { SetChineseMenuTexts(menu); });
                menu->removeEventFilter(this);
            }
        }
        return false;
    }
};

// The text with the part after a tab (the shortcut Qt shows) kept.
void SetText(QAction *action, const char *gbk)
{
    const QString old = action->text();
    const qsizetype tab = old.indexOf(u'\t');
    action->setText(toQString(gbk) + (tab >= 0 ? old.mid(tab) : QString()));
}

} // namespace

QString ChineseButtonText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return toQString("确定");
    case QMessageBox::Cancel: return toQString("取消");
    case QMessageBox::Yes: return toQString("是(&Y)");
    case QMessageBox::No: return toQString("否(&N)");
    case QMessageBox::Abort: return toQString("中止(&A)");
    case QMessageBox::Retry: return toQString("重试(&R)");
    case QMessageBox::Ignore: return toQString("忽略(&I)");
    case QMessageBox::Close: return toQString("关闭");
    case QMessageBox::Save: return toQString("保存(&S)");
    case QMessageBox::Help: return toQString("帮助");
    default: return QString();
    }
}

void SetChineseButtons(QMessageBox &box)
{
    for (QAbstractButton *b : box.buttons()) {
        const QString text = ChineseButtonText(box.standardButton(b));
        if (!text.isEmpty())
            b->setText(text);
    }
}

void SetChineseMenuTexts(QMenu *menu)
{
    if (!menu)
        return;
    // Qt 6.4 names none of these actions; later versions name the edit's. Known either way by
    // the text Qt gave them, in whatever language the host's translators chose.
    struct Entry {
        const char *name;
        const char *context;
        const char *source;
        const char *text;
    };
    static const Entry entries[] = {
        {"edit-undo", "QLineEdit", "&Undo", "撤销(&U)"},
        {"edit-redo", "QLineEdit", "&Redo", "恢复(&R)"},
        {"edit-cut", "QLineEdit", "Cu&t", "剪切(&T)"},
        {"edit-copy", "QLineEdit", "&Copy", "复制(&C)"},
        {"edit-paste", "QLineEdit", "&Paste", "粘贴(&P)"},
        {"edit-delete", "QLineEdit", "Delete", "删除(&D)"},
        {"select-all", "QLineEdit", "Select All", "全选(&A)"},
        {"", "QAbstractSpinBox", "&Select All", "全选(&A)"},
        {"", "QAbstractSpinBox", "&Step up", "向上(&S)"},
        {"", "QAbstractSpinBox", "Step &down", "向下(&D)"},
    };
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString name = a->objectName();
        const QString text = a->text();
        const QString plain = text.left(text.indexOf(u'\t') >= 0 ? text.indexOf(u'\t') : text.size());
        for (const Entry &e : entries) {
            const bool byName = !name.isEmpty() && name == QLatin1String(e.name);
            const bool byText = name.isEmpty() && plain == QCoreApplication::translate(e.context, e.source);
            if (byName || byText) {
                SetText(a, e.text);
                break;
            }
        }
    }
}

void UseChineseContextMenu(QWidget *field)
{
    QWidget *builder = nullptr;
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        builder = edit;
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        builder = spin->findChild<QLineEdit *>();   // the spin box's menu is its edit's, extended
    if (!builder || builder->findChild<QObject *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly))
        return;
    builder->installEventFilter(new TChineseMenuFilter(builder));
}

} // namespace quillmark::output
