#include "AppDelegateTestSupport.h"
#include "app/AppDelegate.h"
#include "app/HotkeySettingsView.h"
#include "app/OnboardingView.h"
#include "app/SettingsView.h"
#include "app/SettingsWindow.h"
#include "app/ShortcutNames.h"
#include "app/TrayMenu.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/UserDefaults.h"
#include "support/RecordingLogSink.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // GIVEN shortcuts an earlier recorder let through: a letter, Escape, Backspace, Shift+A, and
    // copy and undo, which every program edits with
    for (const QString stored : {"Q", "Esc", "Backspace", "Shift+A", "Ctrl+C", "Ctrl+Z"}) {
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

TEST(AppDelegate, ADamagedStoredShortcutIsSaidAndTheDefaultTakesItsPlace) {
    // GIVEN stored values that are no shortcut: a text value of a wrong length, a value of a
    // type Qt cannot read, a list, and text that names no key
    for (const char* damaged : {R"(@Variant(\0\0\0\n\0\0\0\xff\xff))", R"(@Variant(\0\0\0\x7f\0\0\0\x2))",
                                "Meta+2, Ctrl+3", "Meta+Nonsense"}) {
        test::FreshStart start;
        const auto log = test::RecordingLogSink::attach();
        QDir().mkpath(QFileInfo(platform::UserDefaults::filePath()).path());
        QFile file(platform::UserDefaults::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[General]\nKeyboardShortcuts_captureScreen=") + damaged + "\n");
        file.close();

        // WHEN the program sets up
        start.delegate.initialSetup();

        // THEN Super+2 is the capture shortcut, in the file too
        EXPECT_EQ(start.components.shortcuts().getShortcut(app::kCaptureShortcut),
                  QKeySequence(Qt::META | Qt::Key_2))
            << damaged;
        EXPECT_EQ(platform::UserDefaults::open()->value("KeyboardShortcuts_captureScreen").toString(),
                  "Meta+2");
        // AND the log has an error line that names the damaged value
        const auto lines = log->linesContaining("The stored shortcut for captureScreen cannot be read");
        ASSERT_EQ(lines.size(), 1U) << damaged;
        EXPECT_NE(lines[0].find("KeyboardShortcuts_captureScreen="), std::string::npos) << lines[0];
        // AND the General tab says so
        auto* settings = start.components.settingsWindow().open();
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(settings->generalTab()->shortcutMessageLabel()->text().startsWith(
            "The stored shortcut could not be read, so the default took its place."))
            << settings->generalTab()->shortcutMessageLabel()->text().toStdString();
        settings->close();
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
