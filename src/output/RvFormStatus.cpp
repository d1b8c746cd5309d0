#include "output/RvFormStatus.h"

#include "classlib/Gbk.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QWindow>

namespace quillmark::output {

TRvStatusForm *RvStatusForm = nullptr;

std::chrono::milliseconds TRvStatusForm::PaintInterval{80};

namespace {
constexpr int kClientWidth = 278;
constexpr int kClientHeight = 66;
// Longest wait for the window system to expose the window when it is shown.
constexpr int kExposeWaitMs = 500;

// Window-system and posted events only (expose, paint, layout): no user input reaches any
// window, and no timer or socket handler of the host runs in the middle of a run. Input waits
// in the queue until the host's event loop runs again.
constexpr QEventLoop::ProcessEventsFlags kPaintEventsOnly =
    QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
    QEventLoop::X11ExcludeTimers;
} // namespace

TRvStatusForm::TRvStatusForm(QWidget *owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("RvStatusForm"));
    setWindowTitle(classlib::toQString("正在打印"));
    // A dialog border: the client area has a fixed size and the title bar no icons.
    setFixedSize(kClientWidth, kClientHeight);

    // "宋体" at a character height of 13 pixels; fontconfig maps the face to an installed one.
    QFont font(classlib::toQString("宋体"));
    font.setPixelSize(13);
    setFont(font);

    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setGeometry(16, 18, 241, 29);
    StatusLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    StatusLabel->setWordWrap(false);
    StatusLabel->clear();
}

TRvStatusForm::~TRvStatusForm()
{
    FormDestroy(this);
}

void TRvStatusForm::ShowPainted()
{
    show();
    QDeadlineTimer deadline(kExposeWaitMs);
    QCoreApplication::processEvents(kPaintEventsOnly);
    while (!(windowHandle() && windowHandle()->isExposed()) && !deadline.hasExpired()) {
        QThread::msleep(5);
        QCoreApplication::processEvents(kPaintEventsOnly);
    }
    // The expose is answered by a paint request of its own.
    QCoreApplication::processEvents(kPaintEventsOnly);
}

void TRvStatusForm::ShowProgress(const QString &text)
{
    StatusLabel->setText(text);
    pending_ = true;
    if (painted_ && std::chrono::steady_clock::now() - lastPaint_ < PaintInterval)
        return;
    PaintNow();
}

void TRvStatusForm::FlushProgress()
{
    if (pending_)
        PaintNow();
}

void TRvStatusForm::PaintNow()
{
    pending_ = false;
    painted_ = true;
    // setText asked for a paint; processing it draws the label and hands it to the screen.
    QCoreApplication::processEvents(kPaintEventsOnly);
    lastPaint_ = std::chrono::steady_clock::now();
}

void TRvStatusForm::FormClose(QObject *, TCloseAction &action)
{
    action = TCloseAction::caFree;
}

void TRvStatusForm::FormDestroy(QObject *)
{
    if (RvStatusForm == this)
        RvStatusForm = nullptr;
}

void TRvStatusForm::closeEvent(QCloseEvent *event)
{
    TCloseAction action = TCloseAction::caHide;
    FormClose(this, action);
    switch (action) {
    case TCloseAction::caNone:
        event->ignore();
        return;
    case TCloseAction::caFree:
        // Released, not destroyed at once: the window may still be inside one of its own calls.
        event->accept();
        deleteLater();
        return;
    case TCloseAction::caHide:
    case TCloseAction::caMinimize:
        event->accept();
        return;
    }
}

void TRvStatusForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
}

} // namespace quillmark::output
