// The answer window itself: where it opens, how it behaves, and its release trace.
#include "capture/AnswerWindow.h"

#include "capture/AnswerWindowGeometry.h"
#include "support/WidgetMouse.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace brivane::capture {
namespace {

QRect primaryOpeningFrame() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return AnswerWindowGeometry::initialFrame({screen->geometry(), screen->availableGeometry()});
}

TEST(AnswerWindowTest, BuildsItsContentWithItselfAndShowsWithoutChrome) {
    // GIVEN a content builder
    AnswerWindow* seen = nullptr;

    // WHEN the window is made
    auto window = std::make_unique<AnswerWindow>([&](AnswerWindow* host) -> QWidget* {
        seen = host;
        return new QLabel(QStringLiteral("answer"), host);
    });

    // THEN the builder got the window, which shows 400 x 150, frameless, on top, as a tool window
    EXPECT_EQ(seen, window.get());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(400, 150));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST(AnswerWindowTest, PointerOnNoScreenOpensOnThePrimaryScreen) {
    // GIVEN a pointer that no screen holds
    QCursor::setPos(-20000, -20000);

    // WHEN a window opens
    AnswerWindow window([](AnswerWindow* host) -> QWidget* { return new QWidget(host); });

    // THEN it is at the opening place of the primary screen
    EXPECT_EQ(window.geometry(), primaryOpeningFrame());
}

TEST(AnswerWindowTest, DraggingTheBackgroundMovesTheWindow) {
    // GIVEN an open window
    AnswerWindow window([](AnswerWindow* host) -> QWidget* { return new QWidget(host); });
    const QPoint before = window.pos();

    // WHEN its background is dragged by (-50, 30)
    test::WidgetMouse::press(&window, QPoint(100, 20));
    test::WidgetMouse::move(&window, QPoint(50, 50));
    test::WidgetMouse::release(&window, QPoint(50, 50));

    // THEN the window moved with the pointer
    EXPECT_EQ(window.pos(), before + QPoint(-50, 30));
}

TEST(AnswerWindowTest, ReleasePrintsItsTraceOnce) {
    // GIVEN an open window
    auto window =
        std::make_unique<AnswerWindow>([](AnswerWindow* host) -> QWidget* { return new QWidget(host); });

    // WHEN it is released
    testing::internal::CaptureStdout();
    window.reset();

    // THEN the trace line is printed once
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "####### FloatingResultWindow deinit call\n");
}

} // namespace
} // namespace brivane::capture
