#pragma once
// The preview windows over the pack's screen preview: toolbar of actions, status bar, keyboard
// and mouse-wheel interface, printing of what is shown, and the re-run of the report after a
// change of page setup or shown columns.
//
// TRsPreviewFormBase holds everything the modal window (TRsPreviewForm, here) and the embedded
// window (TRsPreviewFormEx, output/RvFormPreviewEx.h) share; each of them adds what differs:
// how it prints, how a re-run hands over the new pages, and who owns stream and report.
// Every control and action carries its name as objectName, so a test finds it with findChild.
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>   // complete for pack/RenderPreview.h's QPointer
#include <QWidget>

#include <exception>
#include <string>

class QAction;
class QEventLoop;
class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace quillmark::pack {
class TRvNDRWriter;
class TRvPageStream;
class TRvRenderPreview;
} // namespace quillmark::pack

namespace quillmark::report {
class TRvReport;
}

namespace quillmark::output {

class TRvPrinter;

// The class library's labelled edit: an edit with its label (EditLabel) on its left. Exited
// (OnExit) fires when the focus moves to another control of the window, not when the window
// loses activation or a popup opens.
class TPreviewEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPreviewEdit(QWidget *parent = nullptr);
    QLabel *EditLabel = nullptr;
signals:
    void Exited(QObject *sender);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void ShowSelection(bool shown);
};

class TRsPreviewFormBase : public QWidget {
    Q_OBJECT
public:
    ~TRsPreviewFormBase() override;

    // ---- Fields, in declaration order --------------------------------------------------
    pack::TRvPageStream *FNDRStream = nullptr;   // handed over by the driver
    bool FCustomColumns = false;                 // enables actnFile_Custom (RefreshActions)
    report::TRvReport *FReport = nullptr;
    pack::TRvNDRWriter *FNDRWriter = nullptr;
    TRvPrinter *FPrinter = nullptr;              // owned
    pack::TRvRenderPreview *NDRPreview = nullptr; // owned, draws into ScrollBox1

    // ---- Controls ----------------------------------------------------------------------
    QWidget *Panel1 = nullptr;        // the toolbar strip
    QWidget *Panel2 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QWidget *Panel3 = nullptr;
    QToolButton *SpeedButton1 = nullptr;   // actnFile_Print with its caption
    QWidget *Panel4 = nullptr;
    TPreviewEdit *edt_page = nullptr;
    QLabel *lbl_Page = nullptr;
    QWidget *Panel5 = nullptr;
    TPreviewEdit *cmb_zoom = nullptr;
    QLabel *Label2 = nullptr;
    QWidget *panelCopies = nullptr;
    TPreviewEdit *edt_copies = nullptr;
    QWidget *Panel7 = nullptr;
    QToolButton *SpeedButton2 = nullptr;   // actnFile_Exit with its caption
    QScrollArea *ScrollBox1 = nullptr;
    QStatusBar *sbarMain = nullptr;

    // ---- Actions (ActionList1) ---------------------------------------------------------
    QObject *ActionList1 = nullptr;
    QAction *actnFile_Print = nullptr;
    QAction *actnFile_Options = nullptr;
    QAction *actnFile_Custom = nullptr;
    QAction *actnPage_First = nullptr;
    QAction *actnPage_Previous = nullptr;
    QAction *actnPage_Next = nullptr;
    QAction *actnPage_Last = nullptr;
    QAction *actnZoom_out = nullptr;
    QAction *actnZoom_In = nullptr;
    QAction *actnZoom_PageWidth = nullptr;
    QAction *actnZoom_Page = nullptr;
    QAction *actnFile_Exit = nullptr;

    // ---- Operations used by the drivers ------------------------------------------------
    // The preview shows FNDRStream from its first page; the configured copies go into
    // edt_copies. The embedded window releases the stream it showed before.
    void OpenPreviewStream();
    // Shows the writer's pages of FReport (set first): the column choice and the copies follow
    // the report's configuration, then OpenPreviewStream.
    void OpenReportPages(pack::TRvNDRWriter &Writer);
    // Applies the enabling rules of all actions at once.
    void RefreshActions();

    // ---- Handlers ----------------------------------------------------------------------
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormDestroy(QObject *Sender);
    // True: the key was handled and is consumed.
    bool FormKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    // Key 0 afterwards: the character is consumed.
    void FormKeyPress(QObject *Sender, char &Key);
    void FormMouseWheel(QObject *Sender, int WheelDelta, bool &Handled);
    void NDRPreviewPageChange(QObject *Sender);
    void NDRPreviewZoomChange(QObject *Sender);
    void edt_pageExit(QObject *Sender);
    void edt_pageKeyPress(QObject *Sender, char &Key);
    void edt_copiesExit(QObject *Sender);
    void edt_copiesKeyPress(QObject *Sender, char &Key);

    virtual void actnFile_PrintExecute(QObject *Sender) = 0;
    void actnFile_OptionsExecute(QObject *Sender);
    void actnFile_CustomExecute(QObject *Sender);
    void actnPage_FirstExecute(QObject *Sender);
    void actnPage_FirstUpdate(QObject *Sender);
    void actnPage_PreviousExecute(QObject *Sender);
    void actnPage_PreviousUpdate(QObject *Sender);
    void actnPage_NextExecute(QObject *Sender);
    void actnPage_NextUpdate(QObject *Sender);
    void actnPage_LastExecute(QObject *Sender);
    void actnPage_LastUpdate(QObject *Sender);
    void actnZoom_outExecute(QObject *Sender);
    void actnZoom_outUpdate(QObject *Sender);
    void actnZoom_InExecute(QObject *Sender);
    void actnZoom_InUpdate(QObject *Sender);
    void actnZoom_PageWidthExecute(QObject *Sender);
    void actnZoom_PageExecute(QObject *Sender);
    void actnFile_ExitExecute(QObject *Sender);

    // The number in edt_copies for printing: not a whole number, or below 1, gives 1.
    int PrintCopies() const;

protected:
    // `owner` owns the window (nullptr: the application); it is a window of its own until a
    // driver docks it.
    TRsPreviewFormBase(QWidget *owner, const char *designCaption, int designWidth,
                       int designHeight);

    // Page setup (mode 0) or user columns (mode 1), then the re-run.
    void SetupAndRerun(int Mode);
    // The re-run's hand-over once Execute returned True.
    virtual void TakeRerunPages() = 0;
    // The DataCount a re-run passes to Prepare (mode as in SetupAndRerun).
    virtual int RerunDataCount(int Mode) const = 0;
    // Whether this window releases the stream it shows when it gets another one.
    virtual bool OwnsShownStream() const = 0;
    // A failure the handler did not take care of (the application's error handling).
    virtual void ReportHandlerError(const std::string &Message) = 0;
    // Runs a handler body; exceptions go to ReportHandlerError.
    template <class F> void Guarded(F &&body);
    // The print steps shared by both windows: the shown stream to FPrinter, the page range of
    // `RangeValid`/`From`/`To`, PrintCopies() jobs of one copy each. Raises when printing fails.
    void PrintShownStream(bool RangeValid, int From, int To);
    // Name of the printer to check: the device's current one, else the settings' driver name.
    static std::string PrinterNameFor(const std::string &DriverName);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls(const char *designCaption, int designWidth, int designHeight);
    // Hides the zoom group when the toolbar cannot show all its items, shows it again when it can.
    void FitToolbar();
    void ScheduleActionUpdate();
    void UpdateActionsIdle();
    void SelectEditTexts();
    bool HandleKey(QObject *receiver, QKeyEvent *event);
    void ScrollToPrevPageBottom();
    void ScrollToNextPageTop();
    // Fit to page: the whole page in the view, without scroll bars.
    void ZoomWholePage();

    QList<QAction *> zoomItems_;   // toolbar items of the zoom group
    int shownPage_ = 0;            // the page and stream drawn last: a new one shows from its top
    const pack::TRvPageStream *shownStream_ = nullptr;
    bool updatePending_ = false;
    struct KeySeen {
        quint64 Timestamp = 0;
        int Key = 0;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        bool operator==(const KeySeen &) const = default;
    };
    KeySeen lastKey_;                       // the key press handled last, and where
    QPointer<QWidget> lastKeyReceiver_;
};

template <class F> void TRsPreviewFormBase::Guarded(F &&body)
{
    try {
        body();
    } catch (const std::exception &e) {
        ReportHandlerError(e.what());
    } catch (...) {
        ReportHandlerError(std::string());
    }
}

// The modal preview window.
class TRsPreviewForm : public TRsPreviewFormBase {
    Q_OBJECT
public:
    explicit TRsPreviewForm(QWidget *owner = nullptr);
    ~TRsPreviewForm() override;

    // Shows the window modally (application-modal) and returns when it closes.
    int ShowModal();

    void actnFile_PrintExecute(QObject *Sender) override;

protected:
    void TakeRerunPages() override;
    // Page setup keeps the request's DataCount; user columns run with 0.
    int RerunDataCount(int Mode) const override;
    bool OwnsShownStream() const override { return false; }
    void ReportHandlerError(const std::string &Message) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QEventLoop> modalLoop_;
};

// The modal window while ShowReportPreview runs, else nullptr.
extern TRsPreviewForm *RsPreviewForm;

// The modal-preview driver: generates all pages under the progress window, shows them in the
// modal window (maximised, caption from the report's title) and returns True once the user has
// closed it. Afterwards the window is freed, the last page stream released and the project
// closed. Raises after its clean-up when generation or the window fails.
bool ShowReportPreview(report::TRvReport &Report);

// "报表预览  -- [ " + Title + " ]", or "报表预览" for an empty title (GBK).
std::string PreviewCaption(const std::string &ReportTitle);

} // namespace quillmark::output
