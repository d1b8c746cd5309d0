// The page-setup dialog's column page: the column list and the sort column filled from the
// report configuration and written back, select all / none, clicks on items, the page change.
#include "output/SetupDialogShared.h"

#include "report_service/ReportSafeCall.h"
#include "report_service/RvrptGlobal.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;
using printing::TDevMode;
using printing::TRPPrinterDevice;
using namespace setupdialog;

// Returns false before either control is changed when the configuration cannot be read.
// FFieldTitles must already exist, which FormCreate sees to.
bool TRsSetupForm::LoadColumnList(const std::string &ConfigFile)
{
    std::unique_ptr<classlib::TStrings> lines(new classlib::TStringList);
    classlib::TStrings *list = lines.get();
    classlib::TStrings *titles = FFieldTitles.get();
    std::string msg;
    if (!report::GetConfigFieldList(ConfigFile, list, titles, msg))
        return false;
    settingChecks_ = true;
    ColumnList->clear();
    for (int i = 0; i < list->Count(); ++i) {
        const std::string &line = list->Strings(i);
        // The first character of a line is the check state and the rest the caption: "1Name" gives
        // a checked item "Name", an empty line an unchecked item without text.
        auto *item = new QListWidgetItem(toQString(line.empty() ? std::string() : line.substr(1)));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(!line.empty() && line[0] == '1' ? Qt::Checked : Qt::Unchecked);
        ColumnList->addItem(item);
    }
    settingChecks_ = false;

    cbbSortColumn->clear();
    // Item 0 is the choice of no sorting, so title i stands at index i + 1. Item 0 stays selected
    // when the sort field matches no title.
    cbbSortColumn->addItem(Q(kNoSortItem));
    for (int i = 0; i < FFieldTitles->Count(); ++i)
        cbbSortColumn->addItem(toQString(FFieldTitles->ValueFromIndex(i)));
    int chosen = 0;
    // Only a sort field that names a column can choose a title; nothing else matches item 0's
    // neighbours by accident.
    const int entry = FSortField.empty() ? -1 : FFieldTitles->IndexOfName(FSortField);
    if (entry >= 0) {
        const std::string title = FFieldTitles->ValueFromIndex(entry);
        for (int i = 0; i < cbbSortColumn->count(); ++i)
            if (classlib::SameText(fromQString(cbbSortColumn->itemText(i)), title)) {
                chosen = i;
                break;
            }
    }
    cbbSortColumn->setCurrentIndex(chosen);
    return true;
}

bool TRsSetupForm::SaveColumnList(const std::string &ConfigFile)
{
    // One digit per row in list order: rows checked, unchecked, checked give "101". An empty list
    // writes nothing and counts as success.
    std::string states;
    for (int i = 0; i < ColumnList->count(); ++i)
        states += report::IfThenStr(ColumnList->item(i)->checkState() == Qt::Checked, "1", "0");
    if (states.empty())
        return true;
    std::string msg;
    return report::SetConfigFieldList(ConfigFile, states, msg);
}

void TRsSetupForm::pgMainChanging(QObject *, bool &AllowChange)
{
    if (ColumnList->count() == 0) {
        AllowChange = false;
        return;
    }
    // TabChanged updates shownTab_ only after this call, so it still names the page being left:
    // leaving pgGeneral hides the button, leaving pgCustom shows it.
    if (pgMain->widget(shownTab_) == pgGeneral)
        Btn_PrintSetup->hide();
    else
        Btn_PrintSetup->show();
}

void TRsSetupForm::btnSelAllClick(QObject *)
{
    // Without the flag, ListItemChanged would take these changes for the user's and set
    // FCheckClicked, and the next click on a row would not toggle it.
    settingChecks_ = true;
    for (int i = 0; i < ColumnList->count(); ++i)
        ColumnList->item(i)->setCheckState(Qt::Checked);
    settingChecks_ = false;
}

void TRsSetupForm::btnUnSelAllClick(QObject *)
{
    settingChecks_ = true;
    for (int i = 0; i < ColumnList->count(); ++i)
        ColumnList->item(i)->setCheckState(Qt::Unchecked);
    settingChecks_ = false;
}

void TRsSetupForm::ListItemChanged(QListWidgetItem *)
{
    // Only the user's click on a check box counts; the program's own changes do not.
    if (!settingChecks_)
        Guarded([&] { ColumnListClickCheck(ColumnList); });
}

void TRsSetupForm::ColumnListClickCheck(QObject *) { FCheckClicked = true; }

// A click on a check box changes the item first, so FCheckClicked is set before this runs and the
// box is not toggled a second time. A click on the row's text finds the flag clear and toggles the
// box here.
void TRsSetupForm::ColumnListClick(QObject *)
{
    QListWidgetItem *item = ColumnList->currentItem();
    if (item && item->isSelected() && !FCheckClicked) {
        settingChecks_ = true;
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        settingChecks_ = false;
    } else {
        FCheckClicked = false;
    }
}

} // namespace quillmark::output
