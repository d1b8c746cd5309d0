#include "output/RvFormStatus.h"

#include "classlib/Gbk.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>

namespace quillmark::output {

TRvStatusForm *RvStatusForm = nullptr;

namespace {
constexpr int kClientWidth = 278;
constexpr int kClientHeight = 66;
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
