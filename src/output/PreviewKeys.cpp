// Keys, characters and the mouse wheel of the preview windows, and the rules of the page and
// copies fields.
#include "output/RvFormPreviewModal.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>

#include "classlib/Gbk.h"
#include "classlib/NumberText.h"
#include "classlib/Strings.h"
#include "pack/RenderPreview.h"

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;

namespace {

// Compares with the ASCII digits directly, so the result depends neither on the locale nor on
// whether char is signed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// ---- Keyboard and mouse wheel -------------------------------------------------------------

bool TRsPreviewFormBase::FormKeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    // The keypad flag is masked out, so Page Up on the number pad counts as a key without
    // modifiers.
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
        // Other combinations are left alone. Alt+Page Up in particular is the shortcut of the
        // previous page action, as Alt+Home and the like are of the others.
        if (!(none || ctrl))
            return false;
        // The previous page is opened only when the view already stands at the top. From 500 with
        // a view 600 high, the first press goes to 0 and the second to the bottom of the page
        // before.
        if (v->value() == 0 && current > 1)
            ScrollToPrevPageBottom();
        else
            v->setValue(std::max(0, v->value() - ScrollBox1->height()));
        break;
    case Qt::Key_PageDown: {
        if (!(none || ctrl))
            return false;
        // For a page 1500 high in a view of 600 without a horizontal bar, the maximum is 900 and
        // the page step 600. From 300 the target 900 is below 1500 and is scrolled to; from there
        // the target is 1500, so the next page opens.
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
        // Plain Up stops at the top, while Ctrl+Up turns to the previous page once the step would
        // pass it. With a step of 20, position 20 still goes to 0 and the press after that turns
        // the page.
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
        // The mirror of Key_Up: only Ctrl+Down goes on to the next page, and plain Down stops at
        // the maximum.
        const int target = v->value() + v->singleStep();
        if (ctrl && target > v->maximum() && current < pages)
            ScrollToNextPageTop();
        else
            v->setValue(std::min(target, v->maximum()));
        break;
    }
    case Qt::Key_Left:
        // Ctrl moves by one step and Ctrl+Shift by the width of the view. A plain arrow is
        // refused, so it still moves the cursor in the focused field.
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
    // The page is turned before the bar is set, because the page change handler puts the bar to 0
    // for a new page. Without the layout pass in between, the maximum would still be that of the
    // page before.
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
    // Key set to 0 tells HandleKey that the character is used up; left as it is, it goes on to the
    // focused field.
    const int current = NDRPreview->CurrentPage();
    const int pages = NDRPreview->Pages();
    bool refresh = true;
    switch (Key) {
    case 27:
    case 'x':
        // The window is closing, so there are no buttons left to bring up to date.
        refresh = false;
        actnFile_ExitExecute(actnFile_Exit);
        break;
    case 'b': case 'B': NDRPreview->RenderPage(1); break;
    case 'e': case 'E': NDRPreview->RenderPage(pages); break;
    case 'n': case 'N':
        // The test keeps the key from going past the last page; the P key has the same guard at
        // the first.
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
    case 'f': case 'F': ZoomWholePage(); break;
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8':
    case '9': case '.': case 13: case 8:
        // Returning here keeps Key and the selections unchanged, so the field can still insert the
        // digit or carry out the Enter.
        return;   // the focused control's
    default:
        refresh = false;   // swallowed
        break;
    }
    if (refresh)
        RefreshActions();
    Key = 0;
    // With the texts selected again, the next digit replaces the old number: after N the page
    // field shows 4 selected, and typing 7 gives 7, not 47.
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
    // Only the sign of the delta counts, so 120 and 240 both scroll one step. Positive values
    // scroll up. The wheel does not turn pages.
    v->triggerAction(WheelDelta < 0 ? QAbstractSlider::SliderSingleStepAdd
                                    : QAbstractSlider::SliderSingleStepSub);
    Handled = false;
}

void TRsPreviewFormBase::edt_pageKeyPress(QObject *, char &Key)
{
    // A page number is whole, so the point is dropped. Enter goes to the page and selects the text
    // for the next entry. Other keys keep their value and reach the field.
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
    // An empty field means page 1, in the text as well as in the view.
    if (text.empty()) {
        edt_page->setText(QStringLiteral("1"));
        NDRPreview->RenderPage(1);
        return;
    }
    const auto n = classlib::TryStrToInt(text);
    // Leaving the field with the current page in it renders nothing, so tabbing through costs no
    // redraw. Text that is not an integer has no value here and leaves the view as it is.
    if (n && *n != NDRPreview->CurrentPage())
        NDRPreview->RenderPage(*n);
}

void TRsPreviewFormBase::edt_copiesKeyPress(QObject *, char &Key)
{
    if (IsDigit(Key) || Key == 8) {
        // A leading zero is refused. If the whole text is selected, 0 would replace it; in an
        // empty field both strings are empty and compare equal too. With the cursor behind an
        // unselected 1, the 0 is let through and gives 10.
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
    // Empty text and zero, also written as 00, become 1. Text that cannot be read counts as 1.0 in
    // this test and so is not replaced.
    if (text.empty() || classlib::TryStrToFloat(text).value_or(1.0) == 0.0)
        edt_copies->setText(QStringLiteral("1"));
}

bool TRsPreviewFormBase::HandleKey(QObject *receiver, QKeyEvent *event)
{
    // Tries the key in three stages: scrolling keys, the window's letters, then the rules of the
    // focused field. True stops the event; false lets the widget handle it as usual.
    int key = event->key();
    bool consumed = false;
    Guarded([&] { consumed = FormKeyDown(receiver, key, event->modifiers()); });
    if (consumed)
        return true;
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // X11 gives Tab, Delete and Ctrl+letter texts ("\t", "\x7f", "\x03"): they are keys for the
    // focused control, never typed characters. Of the control characters only Backspace, Enter
    // and Esc are the window's.
    const char16_t first = text[0].unicode();
    if (text.size() == 1 && (first < 0x20 || first == 0x7f) && first != 8 && first != 13 &&
        first != 27)
        return false;
    // A character the window does not know (outside ASCII) is swallowed like any other.
    char ch = (text.size() == 1 && first < 128) ? static_cast<char>(first) : '\x01';
    // Esc closes the window, which may destroy it. The pointer is then null, and the fields are
    // not touched any more. The character is a local variable, so it can still be read.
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
    // The filter sits on the application and sees the events of other windows too, so whatever is
    // not needed leaves early with false.
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyRelease)
        lastKeyReceiver_ = nullptr;
    if (type == QEvent::Resize && watched == ToolBar1) {
        FitToolbar();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::Wheel)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // isAncestorOf stops at window borders, so keys typed in a dialog opened over the preview stay
    // with that dialog.
    if (!widget || !(widget == this || isAncestorOf(widget)) || !isVisible())
        return false;
    if (type == QEvent::KeyPress) {
        // Once per key: at the widget it is sent to, not again at the ancestors it propagates
        // to. A key press is known by its time stamp, key, modifiers and text; a new press
        // begins with its shortcut check and ends with its release, which forget the last one.
        auto *key = static_cast<QKeyEvent *>(event);
        const KeySeen seen{key->timestamp(), key->key(), key->modifiers(), key->text()};
        // F5 in edt_page is ignored by the field and sent on to Panel4 with the same values.
        // Panel4 is an ancestor of the last receiver, so the key is not handled twice.
        if (lastKeyReceiver_ && seen == lastKey_ && lastKeyReceiver_ != widget &&
            widget->isAncestorOf(lastKeyReceiver_))
            return false;
        lastKey_ = seen;
        lastKeyReceiver_ = widget;
        return HandleKey(watched, static_cast<QKeyEvent *>(event));
    }
    auto *wheel = static_cast<QWheelEvent *>(event);
    const int delta = wheel->angleDelta().y();
    // A purely horizontal wheel movement has no vertical part and is left to the scroll area.
    if (delta == 0)
        return false;
    bool handled = false;
    Guarded([&] { FormMouseWheel(this, delta, handled); });
    // The scroll area would scroll once more by itself; one line per notch is the window's.
    return true;
}

} // namespace quillmark::output
