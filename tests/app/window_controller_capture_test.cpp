// The controller's capture window: one capture at a time, Escape bound only while it is open,
// and the action bar wired to the selection view.
#include "WindowControllerDoubles.h"
#include "app/ShortcutNames.h"
#include "app/WindowController.h"

#include "capture/ActionBarWindow.h"
#include "capture/AnswerWindow.h"
#include "capture/ScreenPictureView.h"
#include "capture/SelectionOverlay.h"
#include "platform/KeyboardShortcuts.h"
#include "support/EventLoopWait.h"
#include "support/FakeAnswerStream.h"
#include "support/RecordingLogSink.h"
#include "support/WidgetMouse.h"
#include "ui/GlowModel.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace brivane::app {
namespace {

using capture::ActionBarWindow;
using capture::ScreenPictureView;
using capture::SelectionOverlay;
using platform::KeyboardShortcuts;
using test::WidgetMouse;

const std::string kIgnored =
    "The screenshot request is being ignored since the previous one is still in progress.\n";
const std::string kStarted = "showGettingImageWindows call\n";

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class CaptureWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        screen = QGuiApplication::primaryScreen();
        doubles.frame = QImage(screen->geometry().size(), QImage::Format_RGB32);
        doubles.frame.fill(QColor(10, 200, 30));
        doubles.actionBar.model().setPrinter([](const std::string&) {});
    }

    void TearDown() override {
        controller.endCapture();
        doubles.chat->endAll();
        releaseClosedWindows();
    }

    static void releaseClosedWindows() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool escapeBound() const {
        return doubles.shortcuts.getShortcut(app::kCaptureCancelShortcut) == QKeySequence(Qt::Key_Escape);
    }

    ScreenPictureView* content() const {
        const auto& windows = controller.captureWindows();
        return windows.isEmpty() ? nullptr : windows.front()->findChild<ScreenPictureView*>();
    }

    // Starts a capture and waits for its selection view.
    SelectionOverlay* startCapture() {
        controller.startCapture();
        ScreenPictureView* view = content();
        if (view == nullptr || !test::processEventsUntil([view] { return view->displayOverlay(); })) {
            return nullptr;
        }
        return view->selectionView();
    }

    QTemporaryDir config;
    QScreen* screen = nullptr;
    test::WindowControllerDoubles doubles;
    WindowController controller{doubles.parts()};
};

TEST_F(CaptureWindowsTest, TwoRequestsInARowOpenOneWindowAndTheSecondIsIgnored) {
    // WHEN the hot key asks for a capture twice in a row
    testing::internal::CaptureStdout();
    controller.startCapture();
    controller.startCapture();
    const std::string out = testing::internal::GetCapturedStdout();

    // THEN one capture started and the second request was only printed
    EXPECT_EQ(occurrences(out, kStarted), 1u);
    EXPECT_EQ(occurrences(out, kIgnored), 1u);
    EXPECT_LT(out.find(kStarted), out.find(kIgnored));
    // AND the frozen screen's scale was traced once, for the one picture taken
    EXPECT_EQ(occurrences(out, "Scale factor: "), 1u);
    ASSERT_EQ(controller.captureWindows().size(), 1);
    EXPECT_EQ(doubles.grabbed, QList<QScreen*>{screen});

    // AND the one window covers the screen under the pointer, frameless and above the others,
    // with the crosshair and the frozen picture of that screen
    QWidget* window = controller.captureWindows().front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), screen->geometry());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(window->cursor().shape(), Qt::CrossCursor);
    ASSERT_NE(content(), nullptr);
    EXPECT_EQ(content()->frame(), doubles.frame);
    EXPECT_EQ(content()->geometry(), window->rect());
}

TEST_F(CaptureWindowsTest, EscapeIsBoundOnlyWhileACaptureIsOpen) {
    // GIVEN no capture: Escape is free
    EXPECT_FALSE(doubles.shortcuts.getShortcut(app::kCaptureCancelShortcut).has_value());

    // WHEN a capture starts THEN Escape is the cancel shortcut
    controller.startCapture();
    QPointer<QWidget> window = controller.captureWindows().front();
    EXPECT_TRUE(escapeBound());

    // WHEN the capture ends
    controller.endCapture();
    releaseClosedWindows();

    // THEN Escape is free again, the window is gone and the list is empty
    EXPECT_FALSE(doubles.shortcuts.getShortcut(app::kCaptureCancelShortcut).has_value());
    EXPECT_TRUE(controller.captureWindows().isEmpty());
    EXPECT_TRUE(window.isNull());

    // AND the next request starts a new capture
    controller.startCapture();
    EXPECT_EQ(controller.captureWindows().size(), 1);
}

TEST_F(CaptureWindowsTest, EndingTheCaptureResetsAndHidesTheActionBar) {
    // GIVEN a box drawn, so the bar shows, and its language sheet open
    SelectionOverlay* selection = startCapture();
    ASSERT_NE(selection, nullptr);
    WidgetMouse::press(selection, QPoint(100, 300));
    WidgetMouse::move(selection, QPoint(400, 450));
    WidgetMouse::release(selection, QPoint(400, 450));
    ActionBarWindow& bar = doubles.actionBar;
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.pos(), QPoint(qRound(100 + 150 - 175.0), 300 - 5 - 45));
    bar.model().translate();
    ASSERT_TRUE(bar.model().languagePickerShown());

    // WHEN the capture ends (the Escape key-up handler's call)
    controller.endCapture();

    // THEN the bar is hidden with its sheet closed
    EXPECT_FALSE(bar.isVisible());
    EXPECT_FALSE(bar.model().languagePickerShown());
    EXPECT_EQ(bar.glowModel().thinLineTimer(), nullptr);
}

TEST_F(CaptureWindowsTest, EachActionCapturesTheBoxOpensAnAnswerWindowAndEndsTheCapture) {
    const struct {
        const char* what;
        std::function<void(ActionBarWindow&)> pick;
        actions::CaptureAction prompt;
    } cases[] = {
        {"Explain", [](ActionBarWindow& bar) { bar.model().explain(); }, actions::CaptureAction::Explain()},
        {"Answer", [](ActionBarWindow& bar) { bar.model().answer(); }, actions::CaptureAction::Answer()},
        {"Translate",
         [](ActionBarWindow& bar) { bar.model().onLanguageSelected(QStringLiteral("🇬🇧 English")); },
         actions::CaptureAction::Translate(QStringLiteral(" English"))},
        {"Rewrite",
         [](ActionBarWindow& bar) { bar.model().onRewriteStyleSelected(QStringLiteral("🏛️ Formal")); },
         actions::CaptureAction::Rewrite(actions::RewriteStyle::formal)},
    };
    int opened = 0;
    for (const auto& c : cases) {
        // GIVEN a box of 200 x 100 drawn on the frozen screen
        SelectionOverlay* selection = startCapture();
        ASSERT_NE(selection, nullptr) << c.what;
        WidgetMouse::press(selection, QPoint(100, 100));
        WidgetMouse::move(selection, QPoint(300, 200));
        WidgetMouse::release(selection, QPoint(300, 200));

        // WHEN the action is picked on the bar
        c.pick(doubles.actionBar);

        // THEN an answer window opens with that action's request, the boxed picture is on the
        // clipboard, and the capture is over
        ASSERT_TRUE(test::processEventsUntil([&] { return controller.answerWindows().size() == opened + 1; }))
            << c.what;
        ++opened;
        ASSERT_TRUE(test::processEventsUntil([&] {
            return doubles.chat->requestCount() == static_cast<std::size_t>(opened);
        })) << c.what;
        EXPECT_EQ(doubles.chat->instructions.back(), c.prompt.instruction()) << c.what;
        EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(200, 100)) << c.what;
        EXPECT_TRUE(controller.captureWindows().isEmpty()) << c.what;
        EXPECT_FALSE(escapeBound()) << c.what;
        EXPECT_FALSE(doubles.actionBar.isVisible()) << c.what;
        releaseClosedWindows();
    }
}

TEST_F(CaptureWindowsTest, AnEndedCapturesBarButtonsDoNothing) {
    // GIVEN a capture with a box that was cancelled
    SelectionOverlay* selection = startCapture();
    ASSERT_NE(selection, nullptr);
    WidgetMouse::click(selection, QPoint(400, 300));
    controller.endCapture();
    releaseClosedWindows();

    // WHEN the bar's Explain is used afterwards
    doubles.actionBar.model().explain();

    // THEN nothing opens
    test::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(controller.answerWindows().isEmpty());
    EXPECT_EQ(doubles.chat->requestCount(), 0u);
}

TEST_F(CaptureWindowsTest, AFailedGrabEndsTheCaptureWithAnErrorLine) {
    // GIVEN a screen that cannot be grabbed
    auto log = test::RecordingLogSink::attach();
    const QImage picture = std::exchange(doubles.frame, QImage());

    // WHEN a capture is asked for
    controller.startCapture();

    // THEN no window opens, Escape stays free, and the failure is logged as an error
    EXPECT_TRUE(controller.captureWindows().isEmpty());
    EXPECT_FALSE(escapeBound());
    const auto lines = log->linesContaining("could not be frozen");
    ASSERT_EQ(lines.size(), 1u);
    const auto all = log->lines();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& line) {
        return line.first.find("could not be frozen") != std::string::npos &&
               line.second == logger::Level::error;
    }));

    // AND once the screen can be grabbed again a capture starts
    doubles.frame = picture;
    controller.startCapture();
    EXPECT_EQ(controller.captureWindows().size(), 1);
}

TEST_F(CaptureWindowsTest, APointerOutsideEveryScreenEndsTheCaptureWithAnErrorLine) {
    // GIVEN the pointer where no screen is (a gap between screens of different sizes)
    auto log = test::RecordingLogSink::attach();
    const QPoint before = QCursor::pos();
    const QRect desktop = screen->virtualGeometry();
    QCursor::setPos(desktop.right() + 500, desktop.bottom() + 500);
    ASSERT_FALSE(desktop.contains(QCursor::pos()));

    // WHEN a capture is asked for
    controller.startCapture();
    QCursor::setPos(before);

    // THEN nothing is frozen, no window opens, Escape stays free, and the failure is an error line
    EXPECT_TRUE(doubles.grabbed.isEmpty());
    EXPECT_TRUE(controller.captureWindows().isEmpty());
    EXPECT_FALSE(escapeBound());
    const auto all = log->lines();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& line) {
        return line.first.find("No screen holds the pointer") != std::string::npos &&
               line.second == logger::Level::error;
    }));

    // AND with the pointer back on a screen a capture starts
    controller.startCapture();
    EXPECT_EQ(controller.captureWindows().size(), 1);
}

TEST_F(CaptureWindowsTest, ABoxThatYieldsNoPictureEndsTheCaptureWithoutAnAnswer) {
    // GIVEN a frozen picture smaller than the box's place on screen
    doubles.frame = QImage(50, 50, QImage::Format_RGB32);
    doubles.frame.fill(Qt::white);
    SelectionOverlay* selection = startCapture();
    ASSERT_NE(selection, nullptr);
    WidgetMouse::press(selection, QPoint(300, 300));
    WidgetMouse::move(selection, QPoint(500, 400));
    WidgetMouse::release(selection, QPoint(500, 400));

    // WHEN Explain is picked
    doubles.actionBar.model().explain();

    // THEN the capture ends and no answer window opens
    EXPECT_TRUE(controller.captureWindows().isEmpty());
    EXPECT_FALSE(escapeBound());
    EXPECT_TRUE(controller.answerWindows().isEmpty());
}

TEST_F(CaptureWindowsTest, ACaptureWindowClosedByOtherMeansEndsTheCapture) {
    // GIVEN a capture window
    controller.startCapture();
    QWidget* window = controller.captureWindows().front();

    // WHEN the window is closed behind the controller's back (the window manager)
    window->close();
    releaseClosedWindows();

    // THEN the capture is over, so the next request is not ignored
    EXPECT_TRUE(controller.captureWindows().isEmpty());
    EXPECT_FALSE(escapeBound());
    testing::internal::CaptureStdout();
    controller.startCapture();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(out, kIgnored), 0u);
    EXPECT_EQ(controller.captureWindows().size(), 1);
}

TEST_F(CaptureWindowsTest, EscapePressedInTheWindowEndsTheCapture) {
    // GIVEN a capture window that has the keyboard
    controller.startCapture();
    QWidget* window = controller.captureWindows().front();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(test::processEventsUntil([window] { return window->isActiveWindow(); }));

    // WHEN Escape is pressed there (the global grab may be unavailable)
    QTest::keyClick(window, Qt::Key_Escape);

    // THEN the capture ends
    EXPECT_TRUE(controller.captureWindows().isEmpty());
}

} // namespace
} // namespace brivane::app
