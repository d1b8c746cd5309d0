// The dialog's edit and spin edit classes: exits on a focus change, the character limits,
// the spin edit's value and steps.
#include "output/SetupDialogShared.h"

#include "classlib/NumberText.h"
#include "output/ChineseUi.h"

#include <QFocusEvent>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;
using printing::TDevMode;
using printing::TRPPrinterDevice;
using namespace setupdialog;

namespace setupdialog {

// Exit means the focus went to another control; a window that loses activation or a popup that
// opens does not leave the control.
bool IsExit(const QFocusEvent *event)
{
    // The reason decides, so Tab, a mouse click or setFocus each count as an exit.
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace setupdialog

TEdit::TEdit(QWidget *parent) : QLineEdit(parent) { UseChineseContextMenu(this); }

namespace {
// Limits typing (and pasting) to a number of characters; setText is not limited.
class TLengthValidator : public QValidator {
public:
    TLengthValidator(int length, QObject *parent) : QValidator(parent), length_(length) {}
    State validate(QString &input, int &) const override
    {
        // The length is counted in QChar units. Invalid makes the line edit refuse the change, so
        // a paste that is too long is dropped whole instead of being cut.
        return input.size() > length_ ? Invalid : Acceptable;
    }

private:
    int length_;
};
} // namespace

void TEdit::SetMaxLength(int length)
{
    maxLength_ = length;
    // The edit is the validator's parent, so the validator is destroyed with it at the latest. A
    // length of 0 or less takes the limit away.
    setValidator(length > 0 ? new TLengthValidator(length, this) : nullptr);
}

void TEdit::focusOutEvent(QFocusEvent *event)
{
    // The base class finishes its own focus handling before Exited goes out, because the receivers
    // may rewrite the text.
    QLineEdit::focusOutEvent(event);
    if (IsExit(event))
        emit Exited(this);
}

TSpinEdit::TSpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    SetText(QStringLiteral("0"));
    UseChineseContextMenu(this);
}

int TSpinEdit::Value() const
{
    // A text that is no integer, an empty one for example, reads as MinValue, so callers that must
    // tell the two apart read Text instead.
    const auto v = classlib::TryStrToInt(fromQString(Text()));
    return v ? *v : MinValue;
}

int TSpinEdit::CheckValue(int value) const
{
    // Equal bounds mean no limit. With bounds 1 and 99, 0 becomes 1 and 150 becomes 99.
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
    // The sum is made in 64 bits, because a value of 2147483647 plus one step would overflow an
    // int. It is held at the 32-bit ends first, and SetValue then applies the edit's own bounds.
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
    // Both arrows stay enabled at the bounds, where SetValue holds the value.
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TSpinEdit::validate(QString &input, int &) const
{
    if (maxLength_ > 0 && input.size() > maxLength_)
        return QValidator::Invalid;
    // isDigit also accepts digits of other scripts, hence the test for ASCII. Only the characters
    // are checked, not their order or the range: "1-2" can be typed and is left to the code that
    // handles Exited.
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

} // namespace quillmark::output
