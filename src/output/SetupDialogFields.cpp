// Field rules of the page-setup dialog: the scale and range buttons that enable their edits,
// and what the offset, copies, scale and page edits do with their texts on exit.
#include "output/SetupDialogShared.h"

#include "classlib/NumberText.h"

#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;
using printing::TDevMode;
using printing::TRPPrinterDevice;
using namespace setupdialog;

namespace setupdialog {

// A number text rounded to an integer, half to the even neighbour; nothing when the text is no
// finite number. Values beyond the 32-bit range are held at its ends.
std::optional<int> RoundedNumber(const QString &text)
{
    // The checks run before the cast, since casting NaN or a double outside the int range is
    // undefined. With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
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
    // Infinity and NaN count as no number, so callers need only one fallback.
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
    // One digit before the point and 14 after it make the 15 significant digits. The sign is left
    // out here and put back at the end.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    std::string digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // value * 10 = digits * 10^(exponent - 13)
    std::string tenths;
    // The digits form one integer, and the shift moves its point so that the last kept digit is
    // the tenths. For 2.25 the exponent is 0 and the shift -13, so two of the 15 digits stay:
    // "22". The next digit is 5, which rounds up to "23" and gives "2.3".
    const int shift = exponent - 13;
    if (shift >= 0) {
        tenths = digits + std::string(static_cast<size_t>(shift), '0');
    } else {
        const int cut = -shift;
        const int keep = static_cast<int>(digits.size()) - cut;
        bool up = false;
        // With keep at 0 the first digit alone decides: 0.05 rounds up to "0.1", 0.04 down to "0".
        // A negative keep means a value below 0.01, which leaves no tenths.
        if (keep >= 0) {
            tenths = digits.substr(0, static_cast<size_t>(keep));
            up = keep < static_cast<int>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5';
        }
        if (up) {
            // The carry runs left over nines. 9.96 keeps "99", which turns to "00" and gets a 1 in
            // front, so "100" is read as 10.0 and printed as "10".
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
    // This returns before the sign is added, so -0.04 gives "0" and not "-0".
    if (tenths.empty())
        return "0";
    // The last digit is the decimal and the rest is the whole part. A single digit needs the "0"
    // in front: 0.15 leaves "2" and gives "0.2".
    std::string whole = tenths.size() > 1 ? tenths.substr(0, tenths.size() - 1) : "0";
    const char decimal = tenths.back();
    std::string text = (value < 0 ? "-" : "") + whole;
    if (decimal != '0')
        text += std::string(".") + decimal;
    return text;
}

} // namespace setupdialog

void TRsSetupForm::rb_AutoScaleClick(QObject *)
{
    // The state comes from the buttons and not from the sender, so the result is the same
    // whichever control led here.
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
    // Only the text is rewritten here. The record keeps its offset until SavePrintConfig reads the
    // text, which is why it can serve as the fallback below.
    if (auto v = FiniteNumber(edit->text())) {
        edit->setText(toQString(FormatOneDecimal(*v)));
    } else {
        const double kept = edit->objectName() == QLatin1String("edt_OffsetY") ? FConfig.OffSetY : FConfig.OffSetX;
        edit->setText(toQString(classlib::FloatToStr(kept)));
    }
}

void TRsSetupForm::edt_copiesExit(QObject *)
{
    // A typed "2.5" becomes 2, and a text that is no number goes back to the record's copies.
    // SetValue then applies the edit's bounds.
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
    // One handler serves both page edits, and the object name tells them apart. Renaming
    // edt_PageFrom would make it follow the rules of the last page.
    const bool first = edit->objectName() == QLatin1String("edt_PageFrom");
    const auto typed = RoundedNumber(edit->text());
    int value = typed ? *typed : (first ? FConfig.PageFrom : FConfig.PageTo);
    if (first) {
        if (value < 1)
            value = 1;
        // The first page may not pass the last one: 8 typed with 5 as the last page becomes 5.
        // While the other edit holds no integer this check is left out.
        const auto last = classlib::TryStrToInt(fromQString(edt_PageTo->text()));
        if (last && value > *last)
            value = *last;
    } else {
        // A last page below 1 falls back to the record's value, is then raised to the first page
        // and at the end capped at the page count, so the cap wins. With 10 pages and 3 as the
        // first page, 2 becomes 3 and 20 becomes 10. A page count of 0 sets no cap.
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

} // namespace quillmark::output
