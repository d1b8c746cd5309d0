// The page-setup dialog's entry point: ShowSetupForm creates, fills, shows, saves and frees the
// one dialog. The dialog itself is in SetupDialog*.cpp, the print-setup dialog in
// PrintSetupDialog.cpp.
#include "output/SetupDialogShared.h"

#include "output/PrinterCheck.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;
using printing::TDevMode;
using printing::TRPPrinterDevice;
using namespace setupdialog;

TRsSetupForm *RsSetupForm = nullptr;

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

} // namespace quillmark::output
