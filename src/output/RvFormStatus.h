#pragma once
// The small progress window shown while a report is generated (and, for a direct print, while
// it prints). The page-stream writer writes its progress text into StatusLabel.
#include <QWidget>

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

    // OnClose: closing frees the window (later, when the event loop next runs).
    void FormClose(QObject *sender, TCloseAction &action);
    // OnDestroy: the unit variable no longer refers to this window.
    void FormDestroy(QObject *sender);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool centred_ = false;
};

// The progress window while it exists, else nullptr. There is at most one.
extern TRvStatusForm *RvStatusForm;

} // namespace quillmark::output
