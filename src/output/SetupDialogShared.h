#pragma once
// What the page-setup dialog's source files share: small helpers for texts, fonts, bounds,
// colours, numbers and the printer device, and the guard that keeps errors out of Qt's event
// loop. Private to src/output/SetupDialog*.cpp and RvFormSetupDialog.cpp.
#include "output/RvFormSetupDialog.h"

#include "classlib/Gbk.h"
#include "printing/PrinterDevice.h"

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QFocusEvent;

namespace quillmark::output::setupdialog {

// The sort list's first item: no sort column.
inline constexpr const char *kNoSortItem = "—请选择—";

inline QString Q(const char *gbk) { return classlib::toQString(gbk); }

QFont FaceFont(const char *gbkFamily, int pixelHeight);
inline void SetBounds(QWidget *w, int left, int top, int width, int height) { w->setGeometry(left, top, width, height); }
// The colour of an edit's field, in every state.
void SetBaseColour(QWidget *edit, const QColor &colour);

// Exit means the focus went to another control; a window that loses activation or a popup that
// opens does not leave the control.
bool IsExit(const QFocusEvent *event);

// A number text rounded to an integer, half to the even neighbour; nothing when the text is no
// finite number. Values beyond the 32-bit range are held at its ends.
std::optional<int> RoundedNumber(const QString &text);
std::optional<double> FiniteNumber(const QString &text);
// The number with at most one decimal ("0.#").
std::string FormatOneDecimal(double value);

// Turns the device's page to `orient` (0 portrait, 1 landscape) when its device-mode record
// says otherwise.
void SetDeviceOrientation(printing::TRPPrinterDevice &device, int orient);

// Fills a list of the device's choices (papers or sources); the first is chosen, then the one
// whose id the device-mode record `dm` holds in `field`, when there is a record.
template <class TInfo>
void FillDeviceChoices(QComboBox *box, const std::vector<TInfo> &items, const printing::TDevMode *dm,
                       int16_t printing::TDevMode::*field)
{
    box->clear();
    for (const TInfo &item : items)
        box->addItem(classlib::toQString(item.Name), item.Id);
    if (box->count() > 0) {
        box->setCurrentIndex(0);
        if (dm)
            for (int i = 0; i < box->count(); ++i)
                if (box->itemData(i).toInt() == dm->*field)
                    box->setCurrentIndex(i);
    }
}

} // namespace quillmark::output::setupdialog

namespace quillmark::output {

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

} // namespace quillmark::output
