#pragma once
// The embedded preview window: the preview of output/RvFormPreviewModal.h docked without border
// and toolbar into a control of the host. It owns the report object and the page stream it
// shows, and hands the host a print method (PrintEvent) that prints what it shows without
// asking and without any message.
#include "output/RvFormPreviewModal.h"
#include "quillmark/Quillmark.h"   // TPrintEvent

#include <cstdint>

namespace quillmark::output {

class TRsPreviewFormEx : public TRsPreviewFormBase {
    Q_OBJECT
public:
    // `owner` (the host's PreviewParent) owns the window: destroying it destroys the window.
    explicit TRsPreviewFormEx(QWidget *owner = nullptr);
    // Frees the preview and the printer, releases the stream shown, frees the report held and
    // clears RsPreviewFormEx.
    ~TRsPreviewFormEx() override;

    // Holds Report from now on; a different report held before is freed.
    void SetReport(report::TRvReport *Report);

    // The print method (Sender is ignored): optional page-setup dialog, printer check, then the
    // page range and copies; every failure ends it silently.
    void actnFile_PrintExecute(QObject *Sender) override;
    // The page-setup dialog before printing; True when it was accepted.
    bool SetupBeforePrint();

    // The print method as the host's method pointer, bound to this window: its data is the
    // window's serial number, so a call after the window closed, was destroyed or was replaced
    // by a later one (even one at the same address) finds no window and does nothing.
    TPrintEvent PrintMethod();

protected:
    void TakeRerunPages() override;
    int RerunDataCount(int) const override { return 0; }
    void closeEvent(QCloseEvent *event) override;
    bool OwnsShownStream() const override { return true; }
    void ReportHandlerError(const std::string &) override {}

private:
    friend void PrintEventCode(void *Data, void *Sender);
    const std::uintptr_t serial_;   // names this window in its print method
    bool closed_ = false;           // closed by the user; freed when the event loop comes back
};

// The one embedded window, or nullptr.
extern TRsPreviewFormEx *RsPreviewFormEx;

// The embedded-preview driver: generates all pages (no progress window), shows them in the
// embedded window (reused when it exists: the report's own re-run), docks it into the report's
// PreviewParent at the host control's size, stores the window's print method in the report's
// PrintEvent and closes the project. Returns True while the window stays open; the window owns
// the page stream and the report from then on.
bool ShowReportPreviewEmbedded(report::TRvReport &Report);

} // namespace quillmark::output
