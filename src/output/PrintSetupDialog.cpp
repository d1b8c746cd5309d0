// The device's print-setup dialog (printer, paper, source, orientation) that every page-setup
// dialog installs on the printer device.
#include "output/SetupDialogShared.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;
using printing::TDevMode;
using printing::TRPPrinterDevice;
using namespace setupdialog;

// Builds the controls and their connections only; lists and labels stay empty until Execute calls
// FillFromDevice. The device is held by reference and must outlive the dialog.
TRsPrintSetupDialog::TRsPrintSetupDialog(TRPPrinterDevice &device, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      device_(device)
{
    setObjectName(QStringLiteral("RsPrintSetupDialog"));
    setWindowTitle(Q("打印设置"));
    setFixedSize(424, 262);
    setFont(FaceFont("宋体", 12));

    // Creates a label at fixed bounds relative to its parent box and returns it, so that the
    // caller can keep the ones whose text changes or that need a buddy.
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
    // The buddy makes the label's Alt+N shortcut move the focus to the printer list; the paper and
    // source labels work the same way.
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
    // Keeps Cancel from taking over as the default button when it gets the focus, so Enter stays
    // with OK.
    btnCancel->setAutoDefault(false);

    // The activated signal is sent only for a choice by the user. FillFromDevice can therefore
    // rebuild the list and set its index without calling PrinterChosen again.
    connect(cmbPrinter, &QComboBox::activated, this, [this](int index) { PrinterChosen(index); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TRsPrintSetupDialog::~TRsPrintSetupDialog() = default;

// Makes the controls mirror the device as it is now. It runs when the dialog opens and after each
// choice of a printer, since papers, sources and settings depend on the printer; paper, source and
// orientation picked before but not yet confirmed are replaced.
void TRsPrintSetupDialog::FillFromDevice()
{
    const std::vector<std::string> &printers = device_.Printers();
    cmbPrinter->clear();
    for (const std::string &p : printers)
        cmbPrinter->addItem(toQString(p));
    // An index of -1 leaves the list without a selection.
    cmbPrinter->setCurrentIndex(device_.PrinterIndex());

    TRPPrinterDevice::TPrinterStatus status;
    const std::string name = device_.DeviceName();
    std::string state;
    // The status text stays blank when the device has no name, the query fails or the state is
    // none of those handled here. A printer that accepts no jobs shows as paused whatever its
    // State.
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

    // Without a settings record no paper or source is preselected and the orientation shows as
    // portrait.
    const TDevMode *dm = device_.HasDevMode() ? device_.DevMode() : nullptr;
    cmbPaper->clear();
    int paper = -1;
    for (const printing::TPaperInfo &p : device_.Papers()) {
        cmbPaper->addItem(toQString(p.Name), p.Id);
        // The test on paper keeps the first match when several entries share an id. The position
        // is count() - 1 because the entry has just been added.
        if (dm && p.Id == dm->dmPaperSize && paper < 0)
            paper = cmbPaper->count() - 1;
    }
    // If no entry matched, -1 clears the selection, which Execute takes as a sign to leave the
    // device's paper alone. The source list below works the same way.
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
    // With no printer at all OK is disabled, so the dialog can only be cancelled.
    const bool any = !printers.empty();
    btnOK->setEnabled(any);
}

// The choice reaches the device at once, not on OK, because the papers and sources to list come
// from the device. Execute undoes it on cancel. Choosing the current printer again skips the
// selection but still refills the controls.
void TRsPrintSetupDialog::PrinterChosen(int index)
{
    if (index != device_.PrinterIndex())
        device_.SelectPrinterIndex(index);
    FillFromDevice();
}

// Returns true once the choices are on the device and false after a cancel, with the earlier state
// put back. Paper, source and orientation are written only on acceptance; the printer may have
// changed while the dialog was open.
bool TRsPrintSetupDialog::Execute()
{
    // The printer list is read afresh, as the system's print-setup dialog does.
    device_.RefreshPrinters();
    // Taken after the refresh, so that the index counts in the same list that the dialog shows and
    // the restore uses.
    savedIndex_ = device_.PrinterIndex();
    savedHasDevMode_ = device_.HasDevMode();
    // The record is copied by value, since the device's own one can change while the dialog is
    // open.
    if (savedHasDevMode_)
        savedDevMode_ = *device_.DevMode();
    savedChanged_ = device_.DevModeChanged();
    FillFromDevice();

    // Cancel, Escape and the close button all end up here. The printer goes back first, so the
    // saved settings are written last, over whatever the selection left behind.
    if (exec() != QDialog::Accepted) {
        if (device_.PrinterIndex() != savedIndex_ && savedIndex_ >= 0)
            device_.SelectPrinterIndex(savedIndex_);
        if (savedHasDevMode_)
            if (TDevMode *dm = device_.LockDevMode()) {
                *dm = savedDevMode_;
                device_.UnlockDevMode();
            }
        // Comes after the other restoring steps, so that the flag ends as it was found even if one
        // of them altered it.
        device_.SetDevModeChanged(savedChanged_);
        return false;
    }
    // A paper or source the dialog could not show (a user size) stays as it is.
    if (cmbPaper->currentIndex() >= 0)
        device_.SelectPaper(fromQString(cmbPaper->currentText()), true);
    // The source is chosen after the paper, by the name shown in the list.
    if (cmbSource->currentIndex() >= 0)
        device_.SelectBin(fromQString(cmbSource->currentText()), true);
    // Orientation comes last, on top of the paper and source selections; without a settings record
    // it is skipped and the dialog still returns true.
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

// Registers a handler on the global device that builds a new dialog for each call, so no control
// state carries over between calls. The active modal window becomes its owner, which keeps the
// dialog above that window; with none active it has no owner. The handler's result is that of
// Execute.
void InstallPrintSetupDialog()
{
    printing::PrinterDevice().SetPrintSetupDialog([](TRPPrinterDevice &device) {
        TRsPrintSetupDialog dialog(device, QApplication::activeModalWidget());
        return dialog.Execute();
    });
}

} // namespace quillmark::output
