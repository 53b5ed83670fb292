#include "AppDelegateTestSupport.h"
#include "app/AppDelegate.h"
#include "app/OnboardingView.h"
#include "app/ShortcutNames.h"
#include "app/TrayMenu.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

using namespace brivane;

TEST(AppDelegate, FirstLaunchWritesDefaultsBindsTheHotKeyAndShowsOnboarding) {
    // GIVEN a fresh user-default store and screen-capture access
    test::FreshStart start;
    // WHEN launching finishes
    start.delegate.checkScreenAccessAndStart();
    // THEN analytics debugging is off, the capture hot key is Super+2 and onboarding is shown
    const auto settings = platform::UserDefaults::open();
    EXPECT_EQ(settings->value("FirebaseDebugEnabled").toBool(), false);
    EXPECT_TRUE(settings->contains("FirebaseDebugEnabled"));
    EXPECT_EQ(start.components.shortcuts().getShortcut(app::kCaptureShortcut),
              QKeySequence(Qt::META | Qt::Key_2));
    ASSERT_NE(start.delegate.trayMenu(), nullptr);
    EXPECT_NE(start.delegate.updaterController(), nullptr);
    EXPECT_EQ(test::countVisibleWindowsWith<app::OnboardingView>(), 1);
}

TEST(AppDelegate, AnEscapeLeftStoredByAnInterruptedCaptureIsReleased) {
    // GIVEN a previous run that ended while a capture had Escape bound
    test::FreshStart start;
    start.components.shortcuts().setShortcut(app::kCaptureCancelShortcut, QKeySequence(Qt::Key_Escape));
    // WHEN the program sets up
    start.delegate.initialSetup();
    // THEN Escape is no longer a hot key
    EXPECT_EQ(start.components.shortcuts().getShortcut(app::kCaptureCancelShortcut), std::nullopt);
}

TEST(AppDelegate, ARecordedShortcutIsKept) {
    // GIVEN a user who recorded another capture shortcut
    test::FreshStart start;
    start.components.shortcuts().setShortcut(app::kCaptureShortcut,
                                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X));
    // WHEN the program sets up
    start.delegate.initialSetup();
    // THEN the recorded shortcut stands
    EXPECT_EQ(start.components.shortcuts().getShortcut(app::kCaptureShortcut),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X));
}

TEST(AppDelegate, AStoredKeyThatWouldTakeTypingIsReplacedByTheDefault) {
    // GIVEN shortcuts an earlier recorder let through: a letter, Escape, Backspace, Shift+A
    for (const QString stored : {"Q", "Esc", "Backspace", "Shift+A"}) {
        test::FreshStart start;
        platform::UserDefaults::open()->setValue("KeyboardShortcuts_captureScreen", stored);
        // WHEN the program sets up
        start.delegate.initialSetup();
        // THEN the capture is back on Super+2, in the file too, and nothing grabs the key alone
        EXPECT_EQ(start.components.shortcuts().getShortcut(app::kCaptureShortcut),
                  QKeySequence(Qt::META | Qt::Key_2))
            << stored.toStdString();
        EXPECT_EQ(platform::UserDefaults::open()->value("KeyboardShortcuts_captureScreen").toString(),
                  "Meta+2");
    }
}

TEST(AppDelegate, AShortcutTheUserClearedStaysClearedAndOnboardingPointsToTheTray) {
    // GIVEN a user who cleared the capture shortcut
    test::FreshStart start;
    start.components.shortcuts().clearShortcut(app::kCaptureShortcut);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide(); // earlier launches' windows
    }
    // WHEN the program starts for the first time
    start.delegate.checkScreenAccessAndStart();
    // THEN there is still no shortcut, and onboarding says where captures start instead
    EXPECT_FALSE(start.components.shortcuts().getShortcut(app::kCaptureShortcut).has_value());
    app::OnboardingView* onboarding = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->findChild<app::OnboardingView*>() != nullptr) {
            onboarding = window->findChild<app::OnboardingView*>();
        }
    }
    ASSERT_NE(onboarding, nullptr);
    EXPECT_EQ(onboarding->shortcutLabel()->text(), "Choose Start capture in the tray menu");
}

TEST(AppDelegate, TheTrayMenusQuitEndsTheEventLoop) {
    // GIVEN a program set up and running its event loop
    test::FreshStart start;
    start.delegate.initialSetup();
    ASSERT_NE(start.delegate.trayMenu(), nullptr);
    QAction* quit = start.delegate.trayMenu()->menu()->actions().constLast();
    ASSERT_EQ(quit->text(), "Quit");
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    deadline.start(5000);
    // WHEN "Quit" is chosen from the tray menu
    QTimer::singleShot(0, quit, &QAction::trigger);
    // THEN the event loop ends normally
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}
