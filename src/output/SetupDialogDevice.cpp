// The page-setup dialog and the printer device: the stored settings put onto the device, the
// printer label, paper and source lists and orientation read back from it, and the handlers
// that change the device (print setup, orientation, paper, source).
#include "output/SetupDialogShared.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;
using printing::TDevMode;
using printing::TRPPrinterDevice;
using namespace setupdialog;

namespace setupdialog {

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

} // namespace setupdialog

void TRsSetupForm::ApplyConfigToDevice()
{
    // Every opening reads the installed printers afresh: a queue added while the host runs is
    // offered, and one that was removed is no longer selected (nor saved).
    TRPPrinterDevice &device = printing::PrinterDevice();
    device.RefreshPrinters();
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
        SetDriverNameText(Q("没有安装打印机！"));
        return;
    }
    device.EnsureInformationContext();
    const std::string port = device.Port();
    const std::string driver = port.empty() ? device.DeviceName() : device.DeviceName() + " on " + port;
    SetDriverNameText(toQString(driver));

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

    FConfig.DriverName = fromQString(DriverNameText());
    FConfig.Paper = fromQString(cmb_papers->currentText());
    FConfig.Bins = fromQString(cmb_bins->currentText());
    FConfig.Orient = rb_portrait->isChecked() ? 0 : 1;
}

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

void TRsSetupForm::SetDriverNameText(const QString &text)
{
    // A printer name with a long device address would be cut off at the label's edge: a text
    // that does not fit the label's lines is shown on one line, elided in the middle.
    driverText_ = text;
    const QRect box = lbl_DriverName->contentsRect();
    const QFontMetrics metrics = lbl_DriverName->fontMetrics();
    const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 10000),
                                              Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    if (needed.width() <= box.width() && needed.height() <= box.height()) {
        lbl_DriverName->setText(text);
        lbl_DriverName->setToolTip(QString());
    } else {
        lbl_DriverName->setText(metrics.elidedText(text, Qt::ElideMiddle, box.width()));
        lbl_DriverName->setToolTip(text);
    }
}

} // namespace quillmark::output
