#pragma once
// Chinese buttons and menus for the library's own windows, whatever the host's locale and
// translations. Nothing here is application-wide: only the boxes and fields passed in change,
// so the host's own windows keep their language.
//
// Message boxes: set up the box as usual, then give its standard buttons their Chinese texts
// right before it is shown:
//
//     QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok | QMessageBox::Cancel);
//     SetChineseButtons(box);          // "确定", "取消"
//     box.exec();
//
// Edit fields: once per field (a QLineEdit or a spin box: QAbstractSpinBox and its subclasses),
// usually right after it is created:
//
//     UseChineseContextMenu(edit);     // right-click / menu key shows "撤销(&U)", "剪切(&T)", ...
//
// The field keeps Qt's own menu entries and their behaviour (undo, redo, cut, copy, paste,
// delete, select all; a spin box also steps up and down); only their texts change. The filter
// is a child of the field and goes with it.
#include <QMessageBox>
#include <QString>

class QMenu;
class QWidget;

namespace quillmark::output {

// The text a Chinese desktop shows on a message box's standard button: Ok "确定", Cancel
// "取消", Yes "是(&Y)", No "否(&N)", Abort "中止(&A)", Retry "重试(&R)", Ignore "忽略(&I)",
// Close "关闭", Save "保存(&S)", Help "帮助"; an empty text for any other button.
QString ChineseButtonText(QMessageBox::StandardButton button);

// Gives every standard button of `box` that has a Chinese text that text.
void SetChineseButtons(QMessageBox &box);

// Replaces the context menu of `field` (a QLineEdit or a QAbstractSpinBox) by the same menu with
// Chinese texts. Other widgets are left alone. Calling it again changes nothing.
void UseChineseContextMenu(QWidget *field);

// Gives the actions of an edit field's context menu (as QLineEdit::createStandardContextMenu
// or a spin box builds it) their Chinese texts; the shortcut shown after a tab stays:
// "撤销(&U)", "恢复(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除(&D)", "全选(&A)", and a spin
// box's "向上(&S)", "向下(&D)". Actions are known by the object names of newer Qt versions
// ("edit-undo", ..., "select-all") or by the text Qt gave them (through the host's translators,
// if any); other actions stay as they are. UseChineseContextMenu calls it on every menu its field
// shows; call it yourself on a menu you build from createStandardContextMenu().
void SetChineseMenuTexts(QMenu *menu);

} // namespace quillmark::output
