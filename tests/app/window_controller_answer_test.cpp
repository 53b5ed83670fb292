// The controller's answer windows: opening, growing and closing them.
#include "WindowControllerDoubles.h"
#include "app/WindowController.h"

#include "capture/AnswerView.h"
#include "capture/AnswerWindow.h"
#include "capture/AnswerWindowGeometry.h"
#include "support/EventLoopWait.h"
#include "support/FakeAnswerStream.h"
#include "support/WindowManagerClose.h"

#include "ui/GlowModel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace brivane::app {
namespace {

using capture::AnswerView;
using capture::AnswerWindow;

class AnswerWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        picture = QImage(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
    }

    // No request is left waiting for its stream when the test ends.
    void TearDown() override { doubles.chat->endAll(); }

    static AnswerView* viewOf(AnswerWindow* window) { return qobject_cast<AnswerView*>(window->content()); }
    static void releaseClosedWindows() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    test::WindowControllerDoubles doubles;
    WindowController controller{doubles.parts()};
    QImage picture;
};

TEST_F(AnswerWindowsTest, OpensAFloatingWindowAtTheTopRightThatStartsItsRequest) {
    // GIVEN no answer window
    ASSERT_TRUE(controller.answerWindows().isEmpty());

    // WHEN one opens for Explain
    AnswerWindow* window = controller.showAnswerWindow(picture, actions::CaptureAction::Explain());

    // THEN it is listed, frameless, above other windows, not activated, and at its opening place
    ASSERT_EQ(controller.answerWindows(), QList<AnswerWindow*>{window});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(window->geometry(),
              capture::AnswerWindowGeometry::initialFrame({screen->geometry(), screen->availableGeometry()}));
    // AND its view shows the progress indicator after one analytics event and one request
    EXPECT_EQ(viewOf(window)->shownState(), capture::AnswerDisplayState::loading);
    EXPECT_EQ(doubles.events->count, 1);
    EXPECT_TRUE(test::processEventsUntil([&] { return doubles.chat->requestCount() == 1; }));
    EXPECT_EQ(doubles.chat->instructions.front(), actions::CaptureAction::Explain().instruction());
}

TEST_F(AnswerWindowsTest, ClosingOneOfTwoWindowsLeavesTheOther) {
    // GIVEN two answer windows
    AnswerWindow* first = controller.showAnswerWindow(picture, actions::CaptureAction::Explain());
    AnswerWindow* second = controller.showAnswerWindow(picture, actions::CaptureAction::Answer());
    ASSERT_EQ(controller.answerWindows().size(), 2);

    // WHEN the first one's close button is pressed
    testing::internal::CaptureStdout();
    viewOf(first)->closeButton()->click();
    releaseClosedWindows();
    const std::string out = testing::internal::GetCapturedStdout();

    // THEN only the second stays listed, and the first was released once
    EXPECT_EQ(controller.answerWindows(), QList<AnswerWindow*>{second});
    const std::string line = "####### FloatingResultWindow deinit call\n";
    ASSERT_NE(out.find(line), std::string::npos);
    EXPECT_EQ(out.find(line, out.find(line) + 1), std::string::npos);
    EXPECT_TRUE(second->isVisible());
}

TEST_F(AnswerWindowsTest, AWindowManagerCloseGoesTheWayOfTheCloseButton) {
    // GIVEN two answer windows whose glows run
    QPointer<AnswerWindow> first = controller.showAnswerWindow(picture, actions::CaptureAction::Explain());
    AnswerWindow* second = controller.showAnswerWindow(picture, actions::CaptureAction::Answer());
    QPointer<ui::GlowModel> glow = first->findChild<ui::GlowModel*>();
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->thinLineTimer(), nullptr);

    // WHEN the window manager closes the first one (Alt+F4, a taskbar's close: WM_DELETE_WINDOW)
    testing::internal::CaptureStdout();
    test::WindowManagerClose::send(*first);
    const bool glowStopped = glow->thinLineTimer() == nullptr && glow->blurredLineTimer() == nullptr;
    releaseClosedWindows();
    const std::string out = testing::internal::GetCapturedStdout();

    // THEN it left the list with its glow stopped, and it was destroyed once, its glow with it
    EXPECT_EQ(controller.answerWindows(), QList<AnswerWindow*>{second});
    EXPECT_TRUE(glowStopped);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(glow.isNull());
    const std::string line = "####### FloatingResultWindow deinit call\n";
    ASSERT_NE(out.find(line), std::string::npos);
    EXPECT_EQ(out.find(line, out.find(line) + 1), std::string::npos);
    EXPECT_NE(out.find("👽 Glow deinit call"), std::string::npos);
    // AND the other window stays, still growing with its text
    EXPECT_TRUE(second->isVisible());
    controller.resizeAnswerWindow(second, QRect(0, 0, 384, 100));
    EXPECT_TRUE(test::processEventsUntil([&] { return second->height() == 195; }));
}

TEST_F(AnswerWindowsTest, ClosedWindowsRequestGoesOnAndSavesItsHistory) {
    // GIVEN a signed-in user's answer window that is still streaming
    doubles.history->userId = QStringLiteral("USER-1");
    AnswerWindow* window = controller.showAnswerWindow(picture, actions::CaptureAction::Explain());
    ASSERT_TRUE(test::processEventsUntil([&] { return doubles.chat->requestCount() == 1; }));
    doubles.chat->script(0)->piece(QStringLiteral("first "));
    test::processEventsUntil([&] { return !viewOf(window)->model().isLoading(); });

    // WHEN the window is closed and its stream completes afterwards
    viewOf(window)->closeButton()->click();
    releaseClosedWindows();
    doubles.chat->script(0)->piece(QStringLiteral("second"), QStringLiteral("stop"));

    // THEN the whole answer is still stored
    ASSERT_TRUE(test::processEventsUntil([&] { return !doubles.history->rows.empty(); }));
    EXPECT_EQ(doubles.history->rows[0].result, QStringLiteral("first second"));
    EXPECT_TRUE(controller.answerWindows().isEmpty());
}

TEST_F(AnswerWindowsTest, GrowsWithItsTextAndIgnoresWindowsItDoesNotList) {
    // GIVEN an answer window
    AnswerWindow* window = controller.showAnswerWindow(picture, actions::CaptureAction::Explain());
    const QRect opened = window->geometry();

    // WHEN its text block becomes 100 high
    controller.resizeAnswerWindow(window, QRect(0, 0, 384, 100));

    // THEN it grows to 195 with its top edge kept
    ASSERT_TRUE(test::processEventsUntil([&] { return window->height() == 195; }));
    EXPECT_EQ(window->geometry().topLeft(), opened.topLeft());
    EXPECT_EQ(window->width(), 400);

    // WHEN a window the controller does not list is asked to grow
    controller.closeAnswerWindow(window);
    controller.resizeAnswerWindow(window, QRect(0, 0, 384, 400));
    test::processEventsFor(std::chrono::milliseconds(20));

    // THEN nothing changes
    EXPECT_EQ(window->height(), 195);
    releaseClosedWindows();
}

TEST_F(AnswerWindowsTest, StreamedTextReportsTheTextBlockAndGrowsTheWindow) {
    // GIVEN an answer window streaming its answer
    AnswerWindow* window = controller.showAnswerWindow(picture, actions::CaptureAction::Explain());
    ASSERT_TRUE(test::processEventsUntil([&] { return doubles.chat->requestCount() == 1; }));

    // WHEN several paragraphs arrive
    QString text;
    for (int line = 0; line < 6; ++line) {
        text += QStringLiteral("A paragraph of the answer that fills a line.\n\n");
    }
    doubles.chat->script(0)->piece(text, QStringLiteral("stop"));

    // THEN the window grows beyond its opening height
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return window->height() > capture::AnswerWindowGeometry::kInitialHeight; }));
    EXPECT_LE(window->height(), capture::AnswerWindowGeometry::kMaxHeight);
}

} // namespace
} // namespace brivane::app
