#pragma once
// The page-setup dialog: edits the print settings of one report on the global printer device,
// stores them in the print-settings file and the column choice in the report configuration.
//
// Every control carries its name as objectName, so a test finds it with findChild.
#include <QAbstractSpinBox>
#include <QDialog>
#include <QLineEdit>

#include <exception>
#include <memory>
#include <string>

#include "classlib/Strings.h"
#include "output/RvFormSetup.h"
#include "printing/PrinterDevice.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;

namespace quillmark::output {

// The class library's edit: OnExit (Exited) when the focus moves to another control of the
// form, not when the window loses activation or a popup opens. The character limit applies to
// typing only; a text set by the program is kept whole.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);
    void SetMaxLength(int length);
    int MaxLength() const { return maxLength_; }
signals:
    void Exited(QObject *sender);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    int maxLength_ = 0;   // 0: no limit
};

// The class library's spin edit: a free text of digits, signs and the decimal point with
// up/down buttons. Value is the text as an integer (MinValue when it is none); setting a value
// brings it into MinValue .. MaxValue.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget *parent = nullptr);
    int MinValue = 0;
    int MaxValue = 100;
    int Increment = 1;
    int Value() const;
    void SetValue(int value);
    int CheckValue(int value) const;
    QString Text() const;
    void SetText(const QString &text);
    void SetMaxLength(int length) { maxLength_ = length; }
    int MaxLength() const { return maxLength_; }

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
signals:
    void Exited(QObject *sender);

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int maxLength_ = 0;
};

class TRsSetupForm : public QDialog {
    Q_OBJECT
public:
    // Without owner: a top-level modal dialog in the centre of the desktop.
    explicit TRsSetupForm(QWidget *owner = nullptr);
    ~TRsSetupForm() override;

    // --- Controls (named as their objectName).
    QTabWidget *pgMain = nullptr;
    QWidget *pgGeneral = nullptr;
    QWidget *pgCustom = nullptr;
    QPushButton *Btn_PrintSetup = nullptr;
    QPushButton *Btn_OK = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *lbl_DriverName = nullptr;
    QCheckBox *chkYlqxqr = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cmb_papers = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cmb_bins = nullptr;
    QLabel *img_portrait = nullptr;
    QLabel *img_landscape = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QRadioButton *rb_AutoScale = nullptr;
    QRadioButton *rb_customscale = nullptr;
    TSpinEdit *edt_scale = nullptr;
    QLabel *Label8 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QRadioButton *rb_portrait = nullptr;
    QRadioButton *rb_landscape = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QRadioButton *rb_RangeAll = nullptr;
    QRadioButton *rb_Range = nullptr;
    TEdit *edt_PageFrom = nullptr;
    QLabel *Label7 = nullptr;
    TEdit *edt_PageTo = nullptr;
    QGroupBox *GroupBox6 = nullptr;
    QLabel *Label3 = nullptr;
    TSpinEdit *edt_copies = nullptr;
    QGroupBox *GroupBox7 = nullptr;
    QLabel *Label5 = nullptr;
    TEdit *edt_OffsetY = nullptr;
    QLabel *Label4 = nullptr;
    TEdit *edt_OffsetX = nullptr;
    QLabel *Label6 = nullptr;
    QGroupBox *GroupBox8 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QListWidget *ColumnList = nullptr;
    QPushButton *btnSelAll = nullptr;
    QPushButton *btnUnSelAll = nullptr;
    QGroupBox *grp1 = nullptr;
    QComboBox *cbbSortColumn = nullptr;
    QGroupBox *grp2 = nullptr;
    QRadioButton *rbAsc = nullptr;
    QRadioButton *rbDesc = nullptr;

    // --- State.
    TPrintConfig FConfig;
    std::unique_ptr<classlib::TStringList> FFieldTitles;   // Field=Title of the columns
    std::string FSortField;
    std::string FSortOrder;
    int FPageCount = 0;
    bool FCheckClicked = false;

    // --- Methods.
    void InitFromConfig(const TPrintConfig &Config, int PageCount);
    void ApplyConfigToDevice();
    void LoadDeviceInfo();
    bool LockForPositionReport(const std::string &ConfigFile);
    bool LockOrientationForModelReport(const std::string &ConfigFile);
    bool LoadColumnList(const std::string &ConfigFile);
    bool SaveColumnList(const std::string &ConfigFile);
    bool SavePrintConfig(const std::string &SetupFile, const std::string &ConfigFile, std::string &Msg);
    // Activates a page as the program does (no page-change handler runs).
    void SetActivePage(QWidget *page);
    QWidget *ActivePage() const;
    // The user-column page's tab is shown.
    bool CustomTabVisible() const;
    // The printer label's whole caption; the label shows it elided in the middle (with the whole
    // text as its tool tip) when it does not fit.
    QString DriverNameText() const { return driverText_; }
    void SetDriverNameText(const QString &text);

    // --- Event handlers.
    void Btn_PrintSetupClick(QObject *Sender);
    void rb_portraitClick(QObject *Sender);
    void rb_AutoScaleClick(QObject *Sender);
    void rb_RangeAllClick(QObject *Sender);
    void edt_OffsetYExit(QObject *Sender);
    void edt_copiesExit(QObject *Sender);
    void edt_scaleExit(QObject *Sender);
    void edt_PageFromExit(QObject *Sender);
    void cmb_papersSelect(QObject *Sender);
    void cmb_binsSelect(QObject *Sender);
    void pgMainChanging(QObject *Sender, bool &AllowChange);
    void Btn_OKClick(QObject *Sender);
    void btnSelAllClick(QObject *Sender);
    void btnUnSelAllClick(QObject *Sender);
    void ColumnListClickCheck(QObject *Sender);
    void ColumnListClick(QObject *Sender);
    void FormCreate(QObject *Sender);
    void FormDestroy(QObject *Sender);

    // An error that ended the modal loop from inside a handler; ShowSetupForm raises it again.
    std::exception_ptr PendingError;

private:
    void BuildControls();
    template <class F> void Guarded(F &&body);
    void SetEditColour(QWidget *edit, bool buttonFace);
    void ListItemChanged(QListWidgetItem *item);
    void TabChanged(int index);

    QString driverText_;
    int shownTab_ = 0;         // the page that was active before a change
    bool settingPage_ = false; // a page change by the program
    bool settingChecks_ = false;
};

// The dialog while ShowSetupForm runs, else nullptr. There is at most one.
extern TRsSetupForm *RsSetupForm;

// Outcome: true with Msg "0" accepted and saved; true with Msg "1" cancelled (Config is left
// alone); false with "0" when the settings were saved and the columns were not; false with a
// message otherwise ("请先安装打印机！" without a printer, or the settings save's message).
// Mode 0 opens the general page, 1 the column page. PageCount 0: the report has not run yet.
// Copies and Scale replace the record's when not 0. Errors of the dialog and of the save
// propagate after the dialog is freed.
bool ShowSetupForm(const std::string &SetupFile, const std::string &ConfigFile, int PageCount,
                   int Copies, int Scale, TPrintConfig &Config, std::string &Msg, int Mode);

// --- The print-setup dialog of the device (printer, paper, source, orientation).
class TRsPrintSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit TRsPrintSetupDialog(printing::TRPPrinterDevice &device, QWidget *owner = nullptr);
    ~TRsPrintSetupDialog() override;

    QComboBox *cmbPrinter = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblType = nullptr;
    QLabel *lblWhere = nullptr;
    QComboBox *cmbPaper = nullptr;
    QComboBox *cmbSource = nullptr;
    QRadioButton *rbPortrait = nullptr;
    QRadioButton *rbLandscape = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // Runs the dialog: on OK the device keeps the chosen printer, paper, source and
    // orientation; on Cancel it is as before. True on OK.
    bool Execute();

private:
    void PrinterChosen(int index);
    void FillFromDevice();

    printing::TRPPrinterDevice &device_;
    // The device as it was when the dialog opened, for Cancel.
    int savedIndex_ = -1;
    bool savedHasDevMode_ = false;
    printing::TDevMode savedDevMode_;
    bool savedChanged_ = false;
};

// Installs TRsPrintSetupDialog as the global printer device's print-setup dialog.
void InstallPrintSetupDialog();

} // namespace quillmark::output
