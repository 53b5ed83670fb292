// The shell's window class: centred, title buttons by its window flags, a close by the user told
// apart from a close by the program, and the trace line when a window is freed.
#include "app/AppWindow.h"
#include "support/WidgetMouse.h"
#include "support/WindowManagerClose.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using brivane::app::AppWindow;

using brivane::test::WindowManagerClose;

TEST(AppWindowTest, IsCentredWithTheTitleButtonsItsFlagsAskFor) {
    struct Case {
        Qt::WindowFlags flags;
        bool closeButton;
    };
    const Case cases[] = {
        {AppWindow::kTitleBar | Qt::WindowCloseButtonHint, true},
        {AppWindow::kTitleBar, false},
    };
    for (const Case& c : cases) {
        // WHEN a window of 448 x 310 is made
        AppWindow window(QSize(448, 310), c.flags);

        // THEN it has that size, sits in the middle of the screen and has a close button only when asked
        EXPECT_EQ(window.size(), QSize(448, 310));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE((window.geometry().center() - available.center()).manhattanLength(), 2);
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowCloseButtonHint), c.closeButton);
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(window.windowTitle().isEmpty());
        EXPECT_TRUE(window.isMovableByWindowBackground());
    }
}

TEST(AppWindowTest, AClickOnTheBackgroundMovesNothingAndADragMovesTheWindow) {
    using brivane::test::WidgetMouse;
    // GIVEN a shown window, movable by its background (offscreen there is no window manager's
    // move, so the window follows the pointer itself)
    AppWindow window(QSize(300, 200), AppWindow::kNoTitleBar);
    window.show();
    const QPoint start = window.pos();
    const QPoint inside(40, 40);
    const int jitter = QApplication::startDragDistance() / 2;

    // WHEN the background is clicked, the hand shaking a little between press and release
    WidgetMouse::press(&window, inside);
    WidgetMouse::move(&window, inside + QPoint(jitter, jitter / 2), Qt::LeftButton);
    WidgetMouse::release(&window, inside + QPoint(jitter, jitter / 2));
    // THEN the window stays where it was (a click starts no move, which the window manager
    // would hold the keyboard for)
    EXPECT_EQ(window.pos(), start);

    // WHEN the background is dragged by 60 x 30
    WidgetMouse::press(&window, inside);
    WidgetMouse::move(&window, inside + QPoint(60, 30), Qt::LeftButton);
    WidgetMouse::release(&window, inside + QPoint(60, 30));
    // THEN the window moved with the pointer
    EXPECT_EQ(window.pos(), start + QPoint(60, 30));
}

TEST(AppWindowTest, OnlyTheUsersCloseIsReportedAndRefusable) {
    // GIVEN a shown window that refuses the user's close
    AppWindow window(QSize(200, 100), AppWindow::kTitleBar | Qt::WindowCloseButtonHint);
    QSignalSpy closedByUser(&window, &AppWindow::closedByUser);
    window.setRefusesUserClose(true);
    window.show();

    // WHEN the user closes it THEN it stays open and nothing is reported
    WindowManagerClose::send(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closedByUser.count(), 0);

    // WHEN the user closes it once the window accepts THEN it closes and says so
    window.setRefusesUserClose(false);
    WindowManagerClose::send(window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closedByUser.count(), 1);

    // WHEN the program closes it (shown again, refusing the user) THEN it closes without a report
    window.setRefusesUserClose(true);
    window.show();
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closedByUser.count(), 1);
}

TEST(AppWindowTest, KeptWhenClosedUnlessDeletedOnCloseAndTracesItsEnd) {
    // GIVEN a kept window and one deleted on close
    QPointer<AppWindow> kept = new AppWindow(QSize(200, 100), AppWindow::kTitleBar);
    QPointer<AppWindow> released = new AppWindow(QSize(200, 100), AppWindow::kTitleBar);
    released->setAttribute(Qt::WA_DeleteOnClose);
    kept->show();
    released->show();

    // WHEN both are closed
    testing::internal::CaptureStdout();
    kept->close();
    released->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const std::string printed = testing::internal::GetCapturedStdout();

    // THEN only the released one is freed, and it says so on standard output
    EXPECT_TRUE(kept);
    EXPECT_TRUE(released.isNull());
    EXPECT_EQ(printed, "#######: AppWindow deinit call\n");
    delete kept;
}

} // namespace
