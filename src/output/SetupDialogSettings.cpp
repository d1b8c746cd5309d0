// The page-setup dialog and its settings record: the controls filled from the record, the
// report-type locks, the check on OK, and the controls copied back and saved on acceptance.
#include "output/SetupDialogShared.h"

#include "classlib/NumberText.h"
#include "output/ChineseUi.h"
#include "report_service/ReportSafeCall.h"
#include "report_service/RvrptGlobal.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;
using printing::TDevMode;
using printing::TRPPrinterDevice;
using namespace setupdialog;

void TRsSetupForm::InitFromConfig(const TPrintConfig &Config, int PageCount)
{
    // The order matters. ApplyConfigToDevice reads both the record and the page count, and
    // LoadDeviceInfo then writes back to the record what the device really took, such as another
    // paper when the stored one could not be selected.
    FConfig = Config;
    FPageCount = PageCount;
    ApplyConfigToDevice();
    LoadDeviceInfo();

    // A scale type other than 0 or 1 leaves the buttons as they are.
    if (FConfig.ScaleType == 0)
        rb_AutoScale->setChecked(true);
    if (FConfig.ScaleType == 1)
        rb_customscale->setChecked(true);
    edt_scale->SetValue(FConfig.Scale);

    // Each opening starts with all pages, whatever range the record holds. The record's page
    // numbers remain as the fallback for edt_PageFromExit.
    rb_RangeAll->setChecked(true);
    rb_Range->setChecked(false);
    edt_PageFrom->setText(QStringLiteral("1"));
    edt_PageTo->setText(PageCount >= 2 ? QString::number(PageCount) : QStringLiteral("1"));

    edt_copies->SetValue(FConfig.Copies);
    edt_OffsetY->setText(toQString(classlib::FloatToStr(FConfig.OffSetY)));
    edt_OffsetX->setText(toQString(classlib::FloatToStr(FConfig.OffSetX)));

    // The record can hold several sort fields, but the dialog offers one, so only the first is
    // taken. Order "1" is descending and any other text ascending.
    if (!FConfig.SortFields.empty()) {
        FSortField = FConfig.SortFields.front().Field;
        FSortOrder = FConfig.SortFields.front().Order;
        if (FSortOrder == "1")
            rbDesc->setChecked(true);
        else
            rbAsc->setChecked(true);
    }

    chkYlqxqr->setChecked(report::GetParamValue(FConfig.ParamText, "PrintConfirm") == "1");
    // The parameter text decides whether the confirmation box is offered. SavePrintConfig later
    // passes on both its visibility and its check mark.
    chkYlqxqr->setVisible(report::GetParamValue(FConfig.ParamText, "chkYlqxqrVisible") == "1");
}

bool TRsSetupForm::LockForPositionReport(const std::string &ConfigFile)
{
    std::string msg;
    // The message from the check is dropped; only the answer is used and returned to the caller.
    const bool position = report::IsPositionConfig(ConfigFile, msg);
    if (position) {
        rb_AutoScale->setChecked(true);
        rb_customscale->setChecked(false);
        // The values are set before the controls are disabled. Disabled controls are still read by
        // SavePrintConfig, so these fixed values are what goes into the record.
        edt_scale->SetValue(100);
        rb_RangeAll->setChecked(true);
        rb_Range->setChecked(false);
        edt_PageFrom->setText(QStringLiteral("1"));
        edt_PageTo->setText(QStringLiteral("1"));
        edt_copies->SetValue(1);
        for (QWidget *w : std::initializer_list<QWidget *>{rb_AutoScale, rb_customscale, edt_scale, rb_RangeAll,
                                                           rb_Range, edt_PageFrom, edt_PageTo, edt_copies})
            w->setEnabled(false);
    }
    return position;
}

bool TRsSetupForm::LockOrientationForModelReport(const std::string &ConfigFile)
{
    std::string msg;
    const bool model = report::IsModelConfig(ConfigFile, msg);
    // Only the choice is locked. The orientation that LoadDeviceInfo put on the buttons stays and
    // is saved as it is.
    if (model) {
        rb_portrait->setEnabled(false);
        rb_landscape->setEnabled(false);
    }
    return model;
}

bool TRsSetupForm::SavePrintConfig(const std::string &SetupFile, const std::string &ConfigFile, std::string &Msg)
{
    FConfig.DriverName = fromQString(DriverNameText());
    FConfig.Paper = fromQString(cmb_papers->currentText());
    FConfig.Bins = fromQString(cmb_bins->currentText());
    FConfig.Orient = report::IfThenInt(rb_portrait->isChecked(), 0, 1);
    FConfig.ScaleType = report::IfThenInt(rb_AutoScale->isChecked(), 0, 1);
    // The percentage is taken only for a custom scale, so choosing automatic scaling keeps the
    // earlier one in the record. CheckValue is needed because Value reads the typed text, which
    // validate does not hold to the bounds.
    if (FConfig.ScaleType == 1)
        FConfig.Scale = edt_scale->CheckValue(edt_scale->Value());
    FConfig.RangeType = report::IfThenInt(rb_RangeAll->isChecked(), 0, 1);
    // The exit handlers have normalised the texts; a text that still is no number keeps the
    // record's value rather than inventing one.
    if (FConfig.RangeType == 1) {
        if (auto v = classlib::TryStrToInt(fromQString(edt_PageFrom->text())))
            FConfig.PageFrom = *v;
        if (auto v = classlib::TryStrToInt(fromQString(edt_PageTo->text())))
            FConfig.PageTo = *v;
    }
    // Unlike the page and offset texts, a copies text that is no integer does not keep the
    // record's value: Value gives MinValue for it.
    FConfig.Copies = edt_copies->CheckValue(edt_copies->Value());
    if (auto v = FiniteNumber(edt_OffsetY->text()))
        FConfig.OffSetY = *v;
    if (auto v = FiniteNumber(edt_OffsetX->text()))
        FConfig.OffSetX = *v;

    TSetupDialogValues dialog;
    // isHidden tells whether the box itself was hidden. isVisible would also be false once the
    // dialog has closed, and the box would then count as not offered.
    dialog.ConfirmVisible = !chkYlqxqr->isHidden();
    dialog.ConfirmChecked = chkYlqxqr->isChecked();
    const int sortIndex = cbbSortColumn->currentIndex();
    // Index 0 is the item for no sort column and -1 an empty list. Both leave the sort fields
    // empty.
    if (sortIndex > 0) {
        const std::string title = fromQString(cbbSortColumn->currentText());
        int entry = -1;
        // The combo box shows titles while the record needs field names, so the title is looked up
        // again. Of two equal titles the first one is used.
        for (int i = 0; i < FFieldTitles->Count() && entry < 0; ++i)
            if (FFieldTitles->ValueFromIndex(i) == title)
                entry = i;
        if (entry >= 0) {
            report::TSort sort;
            sort.Field = FFieldTitles->Names(entry);
            // The order is a single character, and SortText puts it directly before the field
            // name: a descending sort on Name gives "1Name".
            sort.Order.assign(1, rbAsc->isChecked() ? '0' : '1');
            dialog.SortFields.push_back(sort);
            dialog.SortText = sort.Order + sort.Field;
        } else {
            // A title without an entry cannot be turned into a field. KeepSort lets
            // WritePrintConfig tell this case from a choice of no sort column.
            dialog.KeepSort = true;
        }
    }
    return WritePrintConfig(SetupFile, ConfigFile, FConfig, dialog, Msg);
}

void TRsSetupForm::Btn_OKClick(QObject *)
{
    // The check applies only when the report offers columns; with an empty list the dialog is
    // accepted at once. After the message the return leaves the dialog open for another try.
    if (ColumnList->count() > 0) {
        bool any = false;
        for (int i = 0; i < ColumnList->count() && !any; ++i)
            any = ColumnList->item(i)->checkState() == Qt::Checked;
        if (!any) {
            // Owned by the application, not by the dialog.
            QMessageBox box(QMessageBox::NoIcon, Q("提示"), Q("请至少选择一个可以显示的列！"), QMessageBox::Ok);
            box.setObjectName(QStringLiteral("NoColumnMessage"));
            SetChineseButtons(box);
            box.exec();
            return;
        }
    }
    accept();
}

} // namespace quillmark::output
