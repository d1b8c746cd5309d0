// The progress window on a real X server: what the server shows of it while the pages are made
// is its background with the progress text drawn, not an empty (black) box.
#include "output/RvFormPreview.h"

#include "TestEnv.h"
#include "../output/fixtures/drivers/PagedReport.h"
#include "../output/fixtures/drivers/StatusPaints.h"
#include "output/RvFormStatus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <map>
#include <string>

using namespace quillmark;
using output::RvStatusForm;

namespace {

// What the X server holds of the window, in its own pixels.
QImage ServerPixels(QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of `rect` clearly darker than `background`: drawn text.
int DarkPixels(const QImage &image, const QRect &rect, QColor background)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += QColor(image.pixel(x, y)).lightness() + 80 < background.lightness() ? 1 : 0;
    return n;
}

TEST(StatusWindowOnX, ShowsItsTextWhileThePagesAreMade)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "no X server could be started (platform "
                     << QGuiApplication::platformName().toStdString() << ")";

    test::drivers::StatusPaints paints(std::chrono::milliseconds(0));
    report::TRvReport report;
    ASSERT_TRUE(report.Project && report.NDRWriter);
    const int pages = 200;
    test::drivers::BuildPagedReport(report, pages);
    std::map<int, QImage> grabs;
    QRect labelRect;
    QColor background;
    report.NDRWriter->OnPage = [&](int page) {
        if ((page == 1 || page == 150) && RvStatusForm) {
            grabs[page] = ServerPixels(*RvStatusForm);
            labelRect = RvStatusForm->StatusLabel->geometry();
            background = RvStatusForm->palette().color(QPalette::Window);
        }
    };
    ASSERT_TRUE(output::GenerateReport(report));
    output::ReleasePageStream(*report.NDRWriter);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RvStatusForm, nullptr);

    ASSERT_EQ(grabs.size(), 2u);
    const std::string dir = test::ScratchDir("status_window_x");
    for (const auto &[page, image] : grabs) {
        SCOPED_TRACE(page);
        image.save(QString::fromStdString(dir + "/page" + std::to_string(page) + ".png"));
        ASSERT_EQ(image.size(), QSize(278, 66));
        // The window's background is drawn around the label, and the text inside it.
        EXPECT_EQ(QColor(image.pixel(4, 4)), background);
        EXPECT_EQ(QColor(image.pixel(270, 60)), background);
        EXPECT_GT(DarkPixels(image, labelRect, background), 30);
        // Outside the text's line the label is background too.
        EXPECT_EQ(DarkPixels(image, QRect(0, 0, 278, 14), background), 0);
    }
    // The text that the server shows changes with the page.
    EXPECT_FALSE(grabs[1].copy(labelRect) == grabs[150].copy(labelRect))
        << "the label shows the same pixels at pages 1 and 150";
}

// Sends the X server a key press and release of the key `keycode` for `window`, as a keyboard
// would deliver them.
void SendKey(QWidget &window, xcb_keycode_t keycode)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
        xcb_key_press_event_t key{};
        key.response_type = type;
        key.detail = keycode;
        key.root = screen->root;
        key.event = static_cast<xcb_window_t>(window.winId());
        key.same_screen = 1;
        key.event_x = key.event_y = 5;
        xcb_send_event(connection, false, key.event,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char *>(&key));
    }
    xcb_flush(connection);
}

// A key the user presses while the pages are made reaches the host's window only after the run.
TEST(StatusWindowOnX, UserInputWaitsUntilTheRunIsOver)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "no X server could be started";

    QLineEdit host;
    host.setWindowTitle(QStringLiteral("host"));
    host.show();
    host.activateWindow();
    host.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::qWait(50);

    test::drivers::StatusPaints paints(std::chrono::milliseconds(0));   // events every page
    report::TRvReport report;
    ASSERT_TRUE(report.Project && report.NDRWriter);
    test::drivers::BuildPagedReport(report, 100);
    QString textDuringRun = QStringLiteral("<not seen>");
    report.NDRWriter->OnPage = [&](int page) {
        if (page == 2)
            SendKey(host, 38);   // the "a" key of the server's keyboard
        if (page == 100) {
            QTest::qSleep(50);   // the server has long answered
            textDuringRun = host.text();
        }
    };
    ASSERT_TRUE(output::GenerateReport(report));
    output::ReleasePageStream(*report.NDRWriter);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(textDuringRun.toStdString(), "");
    // Once the host's event loop runs, the key arrives: it was real input, held back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.text() == QStringLiteral("a"); }, 2000))
        << "the host received: " << host.text().toStdString();
}

} // namespace
