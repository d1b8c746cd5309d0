#pragma once
// The small progress window shown while a report is generated (and, for a direct print, while
// it prints). The page-stream writer writes its progress text into StatusLabel.
#include <QWidget>

#include <chrono>

class QLabel;
class QCloseEvent;
class QShowEvent;

namespace quillmark::output {

// What a window does when it is asked to close (the class library's close actions).
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TRvStatusForm : public QWidget {
    Q_OBJECT
public:
    // `owner` is the owning widget; nullptr makes a top-level window without owner.
    explicit TRvStatusForm(QWidget *owner = nullptr);
    ~TRvStatusForm() override;

    // Caption "正在打印", centred label, initially empty.
    QLabel *StatusLabel = nullptr;

    // Shows the window and lets it paint before the caller goes on: the run that follows has no
    // event loop, and a window system paints a window only once it is exposed. Waits a bounded
    // time, so a platform that never exposes it costs at most that.
    void ShowPainted();
    // Puts `text` into StatusLabel and paints it, at most once per PaintInterval (the first text
    // at once); FlushProgress paints a text still waiting, so the last one is always seen.
    void ShowProgress(const QString &text);
    void FlushProgress();
    // Shortest time between two paints of the progress text.
    static std::chrono::milliseconds PaintInterval;

    // OnClose: closing frees the window (later, when the event loop next runs).
    void FormClose(QObject *sender, TCloseAction &action);
    // OnDestroy: the unit variable no longer refers to this window.
    void FormDestroy(QObject *sender);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void PaintNow();

    bool centred_ = false;
    bool painted_ = false;       // a progress text has been painted
    bool pending_ = false;       // a progress text waits for its paint
    std::chrono::steady_clock::time_point lastPaint_;
};

// The progress window while it exists, else nullptr. There is at most one.
extern TRvStatusForm *RvStatusForm;

} // namespace quillmark::output
