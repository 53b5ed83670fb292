// The onboarding window: its texts and example lines, the continue button that records the
// onboarding as seen, and the continuation that opens the login window when there is no session.
#include "WindowControllerDoubles.h"
#include "app/AppWindow.h"
#include "app/OnboardingView.h"
#include "app/WindowController.h"
#include "platform/UserDefaults.h"
#include "support/EventLoopWait.h"
#include "support/FakeAuth.h"
#include "support/RunTask.h"
#include "support/WindowManagerClose.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brivane::app::AppWindow;
using brivane::app::OnboardingView;
using brivane::app::WindowController;
using brivane::platform::HotKeyStatus;
using brivane::platform::UserDefaults;
using brivane::test::FakeAuth;
using brivane::test::processEventsUntil;

class OnboardingWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override {
        delete controller.loginWindow();
        qputenv("XDG_CONFIG_HOME", previousConfig);
    }

    QTemporaryDir config;
    QByteArray previousConfig;
    brivane::test::WindowControllerDoubles doubles;
    FakeAuth& auth = doubles.auth;
    WindowController controller{doubles.parts()};
};

TEST_F(OnboardingWindowTest, ShowsTheShortcutAndTheFourExampleLines) {
    // WHEN the onboarding window opens
    QPointer<AppWindow> window = controller.showOnboardingWindow();

    // THEN it has no close button and shows the shortcut text and the lines in order
    ASSERT_TRUE(window);
    // (no decoration at all: some window managers draw every button whatever a window asks for)
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    for (const Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMaximizeButtonHint,
                                        Qt::WindowMinimizeButtonHint, Qt::WindowSystemMenuHint}) {
        EXPECT_FALSE(window->windowFlags().testFlag(button)) << button;
    }
    EXPECT_TRUE(window->isMovableByWindowBackground());
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains("Hit Super+2 on your keyboard"));
    EXPECT_TRUE(texts.contains("Draw a box around one of these lines and click Explain:"));
    const QStringList lines = OnboardingView::exampleLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Attention is all you need");
    EXPECT_TRUE(lines[1].startsWith("Good vs. Evil - "));
    EXPECT_EQ(lines[2], "ROAS as a north star metric");
    EXPECT_EQ(lines[3], "Code A113");
    int previous = -1;
    for (const QString& line : lines) {
        const int at = texts.indexOf(line);
        EXPECT_GT(at, previous) << line.toStdString();
        previous = at;
    }
    delete window;
}

TEST_F(OnboardingWindowTest, NamesTheShortcutInForceAndSaysWhenItDoesNotWork) {
    // GIVEN the onboarding view
    QPointer<AppWindow> window = controller.showOnboardingWindow();
    auto* view = window->findChild<OnboardingView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->hotKeyProblemLabel()->isHidden());

    // WHEN the user's own shortcut is in force THEN it is the one named
    view->setHotKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), HotKeyStatus::active);
    EXPECT_EQ(view->shortcutLabel()->text(), "Hit Ctrl+Shift+X on your keyboard");
    EXPECT_TRUE(view->hotKeyProblemLabel()->isHidden());

    // WHEN another program holds Super+2 THEN the view says so and where to choose another one
    view->setHotKey(QKeySequence(Qt::META | Qt::Key_2), HotKeyStatus::taken);
    EXPECT_EQ(view->shortcutLabel()->text(), "Hit Super+2 on your keyboard");
    EXPECT_FALSE(view->hotKeyProblemLabel()->isHidden());
    EXPECT_EQ(
        view->hotKeyProblemLabel()->text(),
        "Another program already uses this shortcut. Choose another shortcut under Settings > General.");
    delete window;
}

TEST_F(OnboardingWindowTest, ACloseAskedOfTheWindowManagerIsIgnored) {
    // GIVEN the onboarding window
    QPointer<AppWindow> window = controller.showOnboardingWindow();
    // WHEN the window manager asks it to close (its own button, Alt+F4)
    // THEN it stays open, and onboarding is still to be done
    brivane::test::WindowManagerClose::send(*window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(UserDefaults::open()->value("SettingsShowOnboarding", true).toBool(), true);
    delete window;
}

TEST_F(OnboardingWindowTest, TheExampleLinesStandUnderTheInstruction) {
    // GIVEN the onboarding window laid out
    QPointer<AppWindow> window = controller.showOnboardingWindow();
    auto* view = window->findChild<OnboardingView*>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect instruction(view->instructionLabel()->mapTo(view, QPoint()),
                            view->instructionLabel()->size());
    // THEN the instruction is centred in the view
    EXPECT_NEAR(instruction.center().x(), view->rect().center().x(), 2);
    // AND every example line starts where the instruction starts, below it
    ASSERT_EQ(view->exampleLabels().size(), 4);
    for (QLabel* example : view->exampleLabels()) {
        const QPoint at = example->mapTo(view, QPoint());
        EXPECT_EQ(at.x(), instruction.left()) << example->text().toStdString();
        EXPECT_GT(at.y(), instruction.top());
    }
    EXPECT_GT(instruction.left(), 18 + 10); // not flush with the column's edge
    delete window;
}

TEST_F(OnboardingWindowTest, ContinueRecordsTheOnboardingAndOpensTheLoginWindowWithoutASession) {
    // GIVEN the onboarding window, and no stored session
    QPointer<AppWindow> window = controller.showOnboardingWindow();
    auto* view = window->findChild<OnboardingView*>();
    ASSERT_NE(view, nullptr);

    // WHEN "I get it. Let's go!" is clicked
    QTest::mouseClick(view->continueButton(), Qt::LeftButton);

    // THEN onboarding is recorded as seen, the window closes and the login window opens
    EXPECT_FALSE(UserDefaults::open()->value("SettingsShowOnboarding", true).toBool());
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
    ASSERT_TRUE(processEventsUntil([&] { return controller.loginWindow() != nullptr; }));
    EXPECT_TRUE(controller.loginWindow()->isVisible());
}

TEST_F(OnboardingWindowTest, ContinueWithAStoredSessionOpensNoLoginWindow) {
    // GIVEN a signed-in user and the onboarding window opened from the menu
    brivane::test::runTask(auth.manager->signIn(QString::fromStdString(*FakeAuth::kAlice.email),
                                                QString::fromStdString(FakeAuth::kAlice.password)));
    QPointer<AppWindow> window = controller.showOnboardingWindow();

    // WHEN the continue button is clicked
    QTest::mouseClick(window->findChild<OnboardingView*>()->continueButton(), Qt::LeftButton);

    // THEN the window closes and, the session being found, no login window opens
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
    brivane::test::processEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(controller.loginWindow(), nullptr);
    EXPECT_EQ(auth.manager->currentUser()->uid, FakeAuth::kAliceUid);
}

} // namespace
