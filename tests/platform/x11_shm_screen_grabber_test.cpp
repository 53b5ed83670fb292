// The shared-memory screen grab against a real X server: the test starts its own Xvfb and runs
// the checks in a child copy of this program on the xcb platform (the test main runs offscreen).
#include "platform/ScreenCapture.h"
#include "platform/X11ShmScreenGrabber.h"

#include "support/EventLoopWait.h"
#include "support/PrivateXServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

using brivane::platform::ScreenCapture;
using brivane::platform::X11ShmScreenGrabber;

namespace {

constexpr const char* kChildFlag = "BRIVANE_X11_SHM_CHILD";

bool inChild() {
    return qEnvironmentVariableIsSet(kChildFlag);
}

// A window whose pixels name their position, so any shift or swapped channel shows.
class PatternWindow final : public QWidget {
  public:
    static QColor colourAt(int x, int y) { return QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256); }

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 10) {
            for (int x = 0; x < width(); x += 10) {
                painter.fillRect(x, y, 10, 10, colourAt(x, y));
            }
        }
    }
};

} // namespace

TEST(X11ShmScreenGrabberTest, IsOffWithoutAnXServer) {
    if (inChild()) {
        GTEST_SKIP() << "runs in the parent only";
    }
    // GIVEN the offscreen platform WHEN a screen is grabbed the fast way THEN it declines
    X11ShmScreenGrabber grabber;
    EXPECT_FALSE(grabber.available());
    EXPECT_FALSE(grabber.grab(QGuiApplication::primaryScreen()).has_value());
}

TEST(X11ShmScreenGrabberTest, GrabsTheSamePixelsAsThePortableWayOnARealXServer) {
    if (inChild()) {
        GTEST_SKIP() << "runs in the parent only";
    }
    if (!brivane::test::PrivateXServer::xvfbInstalled()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    // GIVEN a private X server on a display number nobody uses
    brivane::test::PrivateXServer server;
    ASSERT_TRUE(server.start(460, QStringLiteral("640x480x24")));

    // WHEN the checks run in a child on that display
    const auto child = server.runChild(QStringLiteral("X11ShmChild.*"), QString::fromLatin1(kChildFlag));
    const bool finished = child.finished;
    const QByteArray& output = child.output;

    // THEN every check passed there
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

namespace {

void TheFastGrabMatchesThePortableGrab() {
    // GIVEN a pattern window covering part of the screen
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    PatternWindow window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(40, 30, 300, 200);
    window.show();
    ASSERT_TRUE(brivane::test::processEventsUntil([&] {
        const QImage probe = screen->grabWindow(0).toImage();
        return probe.pixelColor(45, 35) == PatternWindow::colourAt(0, 0) &&
               probe.pixelColor(335, 225) == PatternWindow::colourAt(290, 190);
    }));

    // WHEN the screen is grabbed the fast way, twice (the second reuses the shared segment)
    X11ShmScreenGrabber grabber;
    ASSERT_TRUE(grabber.available());
    const auto first = grabber.grab(screen);
    const auto second = grabber.grab(screen);

    // THEN both are the screen's size and hold the same opaque pixels as the portable grab
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    const QImage portable = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(first->size(), screen->geometry().size());
    EXPECT_EQ(first->format(), QImage::Format_RGB32);
    EXPECT_EQ(*first, portable);
    EXPECT_EQ(*second, portable);
    EXPECT_EQ(qAlpha(first->pixel(0, 0)), 255);
    EXPECT_EQ(first->pixelColor(40 + 120, 30 + 70), PatternWindow::colourAt(120, 70));

    // AND the program's screen grab takes this way and gives the same picture
    const auto grabbed = ScreenCapture::grabScreen(screen, &grabber);
    ASSERT_TRUE(grabbed.has_value());
    EXPECT_EQ(*grabbed, portable);
}

// The check exists as a test only in the child, so test discovery never lists it.
const bool registered = [] {
    if (inChild()) {
        brivane::test::PrivateXServer::registerChildCheck("X11ShmChild", "TheFastGrabMatchesThePortableGrab",
                                                          &TheFastGrabMatchesThePortableGrab);
    }
    return true;
}();

} // namespace
