// The shell's window class: centred, title flags by style, the close question asked only for a
// close by the user, and the trace line when a window is freed.
#include "app/AppWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

using brivane::app::AppWindow;
using Style = AppWindow::Style;

TEST(AppWindowTest, IsCentredWithTheTitleButtonsItsStyleAsksFor) {
    struct Case {
        AppWindow::StyleMask mask;
        bool closeButton;
    };
    const Case cases[] = {
        {Style::titled | Style::closable | Style::fullSizeContentView, true},
        {Style::titled | Style::fullSizeContentView, false},
    };
    for (const Case& c : cases) {
        // WHEN a window of 448 x 310 is made
        AppWindow window(QSize(448, 310), c.mask);

        // THEN it has that size, sits in the middle of the screen and has a close button only when closable
        EXPECT_EQ(window.size(), QSize(448, 310));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE((window.geometry().center() - available.center()).manhattanLength(), 2);
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowCloseButtonHint), c.closeButton);
        EXPECT_TRUE(window.windowTitle().isEmpty());
        EXPECT_TRUE(window.isMovableByWindowBackground());
    }
}

TEST(AppWindowTest, OnlyTheUsersCloseAsksFirst) {
    // GIVEN a shown window whose close question answers no
    AppWindow window(QSize(200, 100), Style::titled | Style::closable);
    int asked = 0;
    window.setShouldClose([&](AppWindow&) {
        ++asked;
        return false;
    });
    window.show();

    // WHEN the user closes it
    // THEN it stays open
    EXPECT_FALSE(window.performClose());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(asked, 1);

    // WHEN the program closes it
    window.close();

    // THEN it closes without asking
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(asked, 1);
}

TEST(AppWindowTest, KeptWhenClosedUnlessReleasedAndTracesItsEnd) {
    // GIVEN a kept window and a released one
    QPointer<AppWindow> kept = new AppWindow(QSize(200, 100), Style::titled | Style::closable);
    QPointer<AppWindow> released = new AppWindow(QSize(200, 100), Style::titled | Style::closable);
    released->setReleasedWhenClosed(true);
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
