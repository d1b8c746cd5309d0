// The progress window: its declared look, its label, and that closing frees it.
#include "output/RvFormStatus.h"

#include "TestEnv.h"
#include "classlib/Gbk.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

using namespace quillmark;
using output::RvStatusForm;
using output::TRvStatusForm;

namespace {

void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(StatusForm, DeclaredLook)
{
    TRvStatusForm form;
    EXPECT_EQ(classlib::fromQString(form.windowTitle()), "正在打印");
    EXPECT_EQ(form.size(), QSize(278, 66));
    EXPECT_EQ(form.minimumSize(), QSize(278, 66));   // a dialog border does not resize
    EXPECT_EQ(form.maximumSize(), QSize(278, 66));
    EXPECT_TRUE(form.isWindow());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));

    EXPECT_EQ(classlib::fromQString(form.font().family()), "宋体");
    EXPECT_EQ(form.font().pixelSize(), 13);
    // The face name reaches an installed face through the project's fontconfig mapping.
    EXPECT_EQ(QFontInfo(form.font()).family(), QStringLiteral("AR PL SungtiL GB"));
}

TEST(StatusForm, StatusLabel)
{
    TRvStatusForm form;
    auto *label = form.findChild<QLabel *>(QStringLiteral("StatusLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label, form.StatusLabel);
    EXPECT_EQ(label->geometry(), QRect(16, 18, 241, 29));
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_FALSE(label->wordWrap());
    EXPECT_EQ(label->font(), form.font());
    // Setting a long text does not resize the label (no automatic sizing).
    label->setText(classlib::toQString("正在生成第 12345 页，请稍候…………………………"));
    EXPECT_EQ(label->geometry(), QRect(16, 18, 241, 29));
}

TEST(StatusForm, CentredOnTheScreenWhenShown)
{
    TRvStatusForm form;
    form.show();
    QCoreApplication::processEvents();
    const QRect screen = form.screen()->geometry();
    const QRect frame = form.frameGeometry();
    EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);

    // A picture for a person to look at.
    form.StatusLabel->setText(classlib::toQString("正在生成第 1 页"));
    const std::string dir = test::ScratchDir("status_form");
    form.grab().save(QString::fromStdString(dir + "/status_form.png"));
}

TEST(StatusForm, ClosingFreesTheWindowAndClearsTheUnitVariable)
{
    RvStatusForm = new TRvStatusForm(nullptr);
    QPointer<TRvStatusForm> watch = RvStatusForm;
    RvStatusForm->show();
    EXPECT_TRUE(RvStatusForm->close());
    // Released, not destroyed inside close(): freed when the event loop next runs.
    ASSERT_FALSE(watch.isNull());
    EXPECT_EQ(RvStatusForm, watch.data());
    ProcessDeferredDeletes();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(RvStatusForm, nullptr);
}

TEST(StatusForm, FreeingAfterCloseBeforeTheEventLoopRunsIsSafe)
{
    RvStatusForm = new TRvStatusForm(nullptr);
    RvStatusForm->show();
    RvStatusForm->close();
    delete RvStatusForm;            // a driver's clean-up frees the closed window at once
    EXPECT_EQ(RvStatusForm, nullptr);
    ProcessDeferredDeletes();       // the pending release finds nothing to free again
    EXPECT_EQ(RvStatusForm, nullptr);
}

TEST(StatusForm, CloseHandlerAsksToFreeAndDestroyHandlerClearsOnlyItsOwnReference)
{
    TRvStatusForm form;
    output::TCloseAction action = output::TCloseAction::caHide;
    form.FormClose(&form, action);
    EXPECT_EQ(action, output::TCloseAction::caFree);

    auto *current = new TRvStatusForm(nullptr);
    RvStatusForm = current;
    form.FormDestroy(&form);        // another window's end leaves the variable alone
    EXPECT_EQ(RvStatusForm, current);
    delete current;
    EXPECT_EQ(RvStatusForm, nullptr);
}

} // namespace
