// Global shortcuts against a real X server: the test starts its own Xvfb and runs the checks in
// a child copy of this program on the xcb platform (the test main runs offscreen otherwise).
#include "platform/KeyboardShortcuts.h"

#include "support/EventLoopWait.h"
#include "support/PrivateXServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

// Xlib last: its macros (None, Bool, Status...) clash with names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using brivane::platform::HotKeyStatus;
using brivane::platform::KeyboardShortcuts;

namespace {

// Shortcut names as a program would pass them in.
const QString kCaptureName = QStringLiteral("captureScreen");
const QString kCancelName = QStringLiteral("captureScreenCancel");

constexpr const char* kChildFlag = "BRIVANE_X11_HOTKEY_CHILD";

bool inChild() {
    return qEnvironmentVariableIsSet(kChildFlag);
}

bool sendKeys(const QString& keys) {
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

} // namespace

TEST(X11HotKeyTest, ShortcutsWorkOnARealXServer) {
    if (inChild()) {
        GTEST_SKIP() << "runs in the parent only";
    }
    if (!brivane::test::PrivateXServer::xvfbInstalled() ||
        QStandardPaths::findExecutable("xdotool").isEmpty()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    // GIVEN a private X server on a display number nobody uses
    brivane::test::PrivateXServer server;
    ASSERT_TRUE(server.start(140, QStringLiteral("1024x768x24")));

    // WHEN the checks run in a child on that display
    QTemporaryDir config;
    QProcessEnvironment additions;
    additions.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const auto child =
        server.runChild(QStringLiteral("X11HotKeyChild.*"), QString::fromLatin1(kChildFlag), additions);
    const bool finished = child.finished;
    const QByteArray& output = child.output;

    // THEN every check passed there
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 4 tests")) << output.toStdString();
}

void ReleaseOfTheGrabbedShortcutRunsTheHandlerOnce() {
    // GIVEN Super+2 for the capture with a key-up handler
    KeyboardShortcuts shortcuts;
    ASSERT_TRUE(shortcuts.globalShortcutsAvailable());
    int captures = 0;
    shortcuts.setShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    shortcuts.onKeyUp(kCaptureName, [&captures] { ++captures; });
    ASSERT_EQ(shortcuts.status(kCaptureName), HotKeyStatus::active);

    // WHEN Super+2 is pressed and released THEN the handler runs once
    ASSERT_TRUE(sendKeys(QStringLiteral("super+2")));
    EXPECT_TRUE(brivane::test::processEventsUntil([&] { return captures == 1; }));

    // WHEN 2 alone is pressed THEN nothing (the grab names Super)
    ASSERT_TRUE(sendKeys(QStringLiteral("2")));
    brivane::test::processEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(captures, 1);

    // WHEN CapsLock is on THEN Super+2 still works
    ASSERT_TRUE(sendKeys(QStringLiteral("Caps_Lock")));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+2")));
    EXPECT_TRUE(brivane::test::processEventsUntil([&] { return captures == 2; }));
    ASSERT_TRUE(sendKeys(QStringLiteral("Caps_Lock")));
}

void TheShortcutWorksWhileAWindowOfTheProgramHasTheKeyboard() {
    // GIVEN Super+2 for the capture, and a text field of the program's own that has the keyboard
    // (the user clicked into onboarding, the settings or the login window)
    KeyboardShortcuts shortcuts;
    int captures = 0;
    shortcuts.setShortcut(kCaptureName, QKeySequence(Qt::META | Qt::Key_2));
    shortcuts.onKeyUp(kCaptureName, [&captures] { ++captures; });
    ASSERT_EQ(shortcuts.status(kCaptureName), HotKeyStatus::active);
    QLineEdit field;
    field.resize(300, 40);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    field.activateWindow();
    const QPoint centre = field.mapToGlobal(field.rect().center());
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(centre.x()),
                                 QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")}),
              0);
    ASSERT_TRUE(brivane::test::processEventsUntil([&] {
        return field.isActiveWindow() && QApplication::focusWidget() == &field;
    })) << "the field never got the keyboard";

    // WHEN Super+2 is pressed and released, three times
    for (int press = 1; press <= 3; ++press) {
        ASSERT_TRUE(sendKeys(QStringLiteral("super+2")));
        // THEN each press starts a capture
        EXPECT_TRUE(brivane::test::processEventsUntil([&] { return captures == press; }))
            << "press " << press << " was not taken";
    }
    // AND the key did not also reach the focused field, while plain typing still does
    ASSERT_TRUE(sendKeys(QStringLiteral("a")));
    EXPECT_TRUE(brivane::test::processEventsUntil([&] { return !field.text().isEmpty(); }));
    EXPECT_EQ(field.text(), QStringLiteral("a"));
    EXPECT_EQ(captures, 3);
}

void EscapeOnlyWhileBoundAndResetReleasesIt() {
    KeyboardShortcuts shortcuts;
    int cancels = 0;
    // GIVEN a cancel handler and no cancel shortcut
    shortcuts.onKeyUp(kCancelName, [&cancels] { ++cancels; });
    EXPECT_EQ(shortcuts.status(kCancelName), HotKeyStatus::none);

    // WHEN Escape is bound (a capture is open) and pressed THEN the handler runs
    shortcuts.setShortcut(kCancelName, QKeySequence(Qt::Key_Escape));
    ASSERT_TRUE(sendKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(brivane::test::processEventsUntil([&] { return cancels == 1; }));

    // WHEN the binding is reset (the capture ended) and Escape is pressed THEN nothing runs
    shortcuts.reset(kCancelName);
    ASSERT_TRUE(sendKeys(QStringLiteral("Escape")));
    brivane::test::processEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(cancels, 1);
}

void AShortcutHeldByAnotherProgramIsReportedAsTaken() {
    // GIVEN another X client that grabbed Control+F5
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const KeyCode f5 = XKeysymToKeycode(other, XK_F5);
    XGrabKey(other, f5, ControlMask, XDefaultRootWindow(other), True, GrabModeAsync, GrabModeAsync);
    XSync(other, False);

    // WHEN this program asks for the same shortcut
    KeyboardShortcuts shortcuts;
    shortcuts.setShortcut(QStringLiteral("taken"), QKeySequence(Qt::CTRL | Qt::Key_F5));
    shortcuts.onKeyUp(QStringLiteral("taken"), [] {});

    // THEN the failure is reported with a text for the settings, and nothing of it stays grabbed
    EXPECT_EQ(shortcuts.status(QStringLiteral("taken")), HotKeyStatus::taken);
    EXPECT_FALSE(brivane::platform::hotKeyStatusText(HotKeyStatus::taken).isEmpty());
    XCloseDisplay(other);
}

namespace {

// The checks exist as tests only in the child, so test discovery never lists them.
const bool registered = [] {
    if (inChild()) {
        using brivane::test::PrivateXServer;
        PrivateXServer::registerChildCheck("X11HotKeyChild", "ReleaseOfTheGrabbedShortcutRunsTheHandlerOnce",
                                           &ReleaseOfTheGrabbedShortcutRunsTheHandlerOnce);
        PrivateXServer::registerChildCheck("X11HotKeyChild",
                                           "TheShortcutWorksWhileAWindowOfTheProgramHasTheKeyboard",
                                           &TheShortcutWorksWhileAWindowOfTheProgramHasTheKeyboard);
        PrivateXServer::registerChildCheck("X11HotKeyChild", "EscapeOnlyWhileBoundAndResetReleasesIt",
                                           &EscapeOnlyWhileBoundAndResetReleasesIt);
        PrivateXServer::registerChildCheck("X11HotKeyChild", "AShortcutHeldByAnotherProgramIsReportedAsTaken",
                                           &AShortcutHeldByAnotherProgramIsReportedAsTaken);
    }
    return true;
}();

} // namespace
