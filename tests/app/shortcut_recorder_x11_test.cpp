// The capture shortcut recorder on a real X desktop (a private Xvfb with openbox): keys come from
// xdotool as a user's would, through the X server's grabs, so a key the recorder lets become a
// global shortcut really is taken from every program. The checks run in a child copy of this
// program on the xcb platform (the test main runs offscreen otherwise).
#include "app/HotkeySettingsView.h"
#include "app/HotkeySettingsViewModel.h"
#include "app/ShortcutNames.h"
#include "app/ShortcutRecorder.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/LaunchAtLogin.h"
#include "platform/UserDefaults.h"
#include "support/EventLoopWait.h"
#include "support/PrivateXServer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool, Status...) clash with names above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using brivane::app::HotkeySettingsView;
using brivane::app::HotkeySettingsViewModel;
using brivane::platform::KeyboardShortcuts;
using brivane::test::processEventsFor;
using brivane::test::processEventsUntil;

namespace {

constexpr const char* kChildFlag = "BRIVANE_SHORTCUT_RECORDER_X11_CHILD";

bool inChild() {
    return qEnvironmentVariableIsSet(kChildFlag);
}

bool xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool sendKeys(const QString& keys) {
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

// A real click (through the X server and the window manager) in the middle of `widget`.
bool clickOn(QWidget* widget) {
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    const bool clicked = xdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                                  QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
    processEventsFor(std::chrono::milliseconds(200));
    return clicked;
}

std::string recorderText(HotkeySettingsView& view) {
    return view.shortcutRecorder()->text().toStdString();
}

std::string statusLine(HotkeySettingsView& view) {
    return view.shortcutMessageLabel()->text().toStdString();
}

} // namespace

TEST(ShortcutRecorderX11Test, TheRecorderBehavesOnARealDesktop) {
    if (inChild()) {
        GTEST_SKIP() << "runs in the parent only";
    }
    if (!brivane::test::PrivateXServer::xvfbInstalled() ||
        QStandardPaths::findExecutable("xdotool").isEmpty() ||
        QStandardPaths::findExecutable("openbox").isEmpty()) {
        GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
    }
    // GIVEN a private X desktop with a window manager
    brivane::test::PrivateXServer server;
    ASSERT_TRUE(server.start(160, QStringLiteral("1024x768x24")));
    ASSERT_TRUE(server.startWindowManager());

    // WHEN the checks run in a child on that display
    QTemporaryDir config;
    QProcessEnvironment additions;
    additions.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    const auto child = server.runChild(QStringLiteral("ShortcutRecorderX11Child.*"),
                                       QString::fromLatin1(kChildFlag), additions);

    // THEN every check passed there
    ASSERT_TRUE(child.finished) << child.output.toStdString();
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 6 tests")) << child.output.toStdString();
}

namespace {

// The General tab over a hot-key layer of its own, with Super+2 in force for the capture, and
// another window to type into.
class RecorderDesktop {
  public:
    RecorderDesktop() {
        shortcuts.setShortcut(brivane::app::kCaptureShortcut, brivane::app::kDefaultCaptureKeys);
        shortcuts.onKeyUp(brivane::app::kCaptureShortcut, [this] { ++captures; });
        view = std::make_unique<HotkeySettingsView>(new HotkeySettingsViewModel(
            HotkeySettingsViewModel::captureShortcutOf(shortcuts),
            std::make_unique<brivane::platform::LaunchAtLogin>(autostart.path(), "/usr/bin/brivane"), [] {}));
        view->setWindowTitle(QStringLiteral("General"));
        view->setFixedSize(400, 300);
        view->move(40, 40);
        other.setWindowTitle(QStringLiteral("Another program"));
        other.resize(300, 40);
        other.move(600, 40);
        other.show();
        view->show();
        ready = QTest::qWaitForWindowExposed(view.get()) && QTest::qWaitForWindowExposed(&other);
        processEventsFor(std::chrono::milliseconds(300));
    }

    std::optional<QKeySequence> stored() const {
        return shortcuts.getShortcut(brivane::app::kCaptureShortcut);
    }

    // Types into the other window; true when every letter arrived there.
    bool typeIntoOther(const QString& text) {
        other.clear();
        if (!clickOn(&other)) {
            return false;
        }
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
        return processEventsUntil([&] { return other.text() == text; }, std::chrono::seconds(3));
    }

    QTemporaryDir autostart;
    KeyboardShortcuts shortcuts;
    int captures = 0;
    std::unique_ptr<HotkeySettingsView> view;
    QLineEdit other;
    bool ready = false;
};

void RecordingSuperThreeShowsItAndPutsItInForce() {
    RecorderDesktop desktop;
    ASSERT_TRUE(desktop.ready);
    auto& view = *desktop.view;

    // WHEN the user clicks the recorder and presses Super+3
    ASSERT_TRUE(clickOn(view.shortcutRecorder()));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+3")));

    // THEN Super+3 is stored and, once every event is through, the recorder names it the desktop's way
    ASSERT_TRUE(processEventsUntil([&] { return desktop.stored() == QKeySequence(Qt::META | Qt::Key_3); }));
    processEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(recorderText(view), "Super+3");
    EXPECT_EQ(statusLine(view), "In force: Super+3 starts a capture.");
    EXPECT_EQ(desktop.captures, 0);
    if (const QString shots = qEnvironmentVariable("BRIVANE_TEST_SCREENSHOTS"); !shots.isEmpty()) {
        const QRect frame = view.frameGeometry();
        view.screen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(shots + "/recorder-after-super-3.png");
    }

    // AND Super+3 starts a capture from another program, Super+2 no longer does
    ASSERT_TRUE(desktop.typeIntoOther(QStringLiteral("ok")));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+3")));
    EXPECT_TRUE(processEventsUntil([&] { return desktop.captures == 1; }));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+2")));
    processEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(desktop.captures, 1);

    // WHEN the keys in force are recorded again THEN the recorder gets them, not the capture
    ASSERT_TRUE(clickOn(view.shortcutRecorder()));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+3")));
    processEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(desktop.captures, 1);
    EXPECT_EQ(desktop.stored(), QKeySequence(Qt::META | Qt::Key_3));
    EXPECT_EQ(recorderText(view), "Super+3");
}

void ALetterIsRefusedAndStillReachesOtherPrograms() {
    RecorderDesktop desktop;
    ASSERT_TRUE(desktop.ready);
    auto& view = *desktop.view;

    // WHEN the user clicks the recorder and presses q
    ASSERT_TRUE(clickOn(view.shortcutRecorder()));
    ASSERT_TRUE(sendKeys(QStringLiteral("q")));
    processEventsFor(std::chrono::milliseconds(300));

    // THEN it is refused with the reason, and Super+2 stays
    EXPECT_EQ(desktop.stored(), QKeySequence(Qt::META | Qt::Key_2));
    EXPECT_NE(statusLine(view).find("Ctrl, Alt or Super"), std::string::npos) << statusLine(view);

    // AND typing "quiet" in another program reaches it and starts no capture
    EXPECT_TRUE(desktop.typeIntoOther(QStringLiteral("quiet"))) << desktop.other.text().toStdString();
    EXPECT_EQ(desktop.captures, 0);
    // AND Super+2 still starts a capture
    ASSERT_TRUE(sendKeys(QStringLiteral("super+2")));
    EXPECT_TRUE(processEventsUntil([&] { return desktop.captures == 1; }));
}

void EscapeKeepsTheShortcutAndBackspaceClearsIt() {
    RecorderDesktop desktop;
    ASSERT_TRUE(desktop.ready);
    auto& view = *desktop.view;

    // WHEN recording ends with Escape
    ASSERT_TRUE(clickOn(view.shortcutRecorder()));
    ASSERT_TRUE(sendKeys(QStringLiteral("Escape")));
    processEventsFor(std::chrono::milliseconds(300));
    // THEN Super+2 stays in force and Escape is nobody's hot key
    EXPECT_EQ(desktop.stored(), QKeySequence(Qt::META | Qt::Key_2));
    EXPECT_EQ(recorderText(view), "Super+2");
    EXPECT_TRUE(desktop.typeIntoOther(QStringLiteral("esc")));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+2")));
    EXPECT_TRUE(processEventsUntil([&] { return desktop.captures == 1; }));

    // WHEN recording ends with Backspace
    ASSERT_TRUE(clickOn(view.shortcutRecorder()));
    ASSERT_TRUE(sendKeys(QStringLiteral("BackSpace")));
    processEventsFor(std::chrono::milliseconds(300));
    // THEN there is no shortcut, the tab says captures start from the tray menu, and Super+2 is free
    EXPECT_FALSE(desktop.stored().has_value());
    EXPECT_NE(statusLine(view).find("tray menu"), std::string::npos) << statusLine(view);
    EXPECT_TRUE(desktop.typeIntoOther(QStringLiteral("back")));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+2")));
    processEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(desktop.captures, 1);
}

void AClearedShortcutStaysClearedWhenARefusedRecordingComesBetween() {
    // GIVEN another program that holds Super+3
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XGrabKey(other, XKeysymToKeycode(other, XK_3), Mod4Mask, XDefaultRootWindow(other), True, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);
    {
        RecorderDesktop desktop;
        ASSERT_TRUE(desktop.ready);
        auto& view = *desktop.view;

        // WHEN the user clears the shortcut with Backspace and then records Super+3
        ASSERT_TRUE(clickOn(view.shortcutRecorder()));
        ASSERT_TRUE(sendKeys(QStringLiteral("BackSpace")));
        ASSERT_TRUE(processEventsUntil([&] { return !desktop.stored().has_value(); }));
        ASSERT_TRUE(clickOn(view.shortcutRecorder()));
        ASSERT_TRUE(sendKeys(QStringLiteral("super+3")));
        ASSERT_TRUE(processEventsUntil([&] { return statusLine(view).find("Super+3 is used") == 0; }))
            << statusLine(view);
        processEventsFor(std::chrono::milliseconds(300));

        // THEN the refusal names the keys and says that there is still no shortcut
        EXPECT_EQ(statusLine(view), "Super+3 is used by another program; there is still no shortcut: start a "
                                    "capture from the tray menu (Start capture).");
        EXPECT_EQ(recorderText(view), "");
        // AND the store still records the clear
        EXPECT_TRUE(desktop.shortcuts.isCleared(brivane::app::kCaptureShortcut));
        const auto settings = brivane::platform::UserDefaults::open();
        EXPECT_TRUE(settings->contains(QStringLiteral("KeyboardShortcuts_captureScreen")));
        EXPECT_EQ(settings->value(QStringLiteral("KeyboardShortcuts_captureScreen")).toString(), "");
    }

    // AND the next launch grabs nothing: Super+2 reaches other programs and starts no capture
    KeyboardShortcuts nextLaunch;
    nextLaunch.ensureShortcut(brivane::app::kCaptureShortcut, brivane::app::kDefaultCaptureKeys);
    int captures = 0;
    nextLaunch.onKeyUp(brivane::app::kCaptureShortcut, [&captures] { ++captures; });
    EXPECT_FALSE(nextLaunch.getShortcut(brivane::app::kCaptureShortcut).has_value());
    ASSERT_TRUE(sendKeys(QStringLiteral("super+2")));
    processEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(captures, 0);
    XCloseDisplay(other);
}

void AKeypadKeyIsRecordedAndGrabbedAsTheKeypads() {
    RecorderDesktop desktop;
    ASSERT_TRUE(desktop.ready);
    auto& view = *desktop.view;

    // WHEN the user records Super with the keypad's 2
    ASSERT_TRUE(clickOn(view.shortcutRecorder()));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+KP_2")));

    // THEN the keypad key is stored and named as the keypad's
    const QKeySequence keypadTwo(Qt::MetaModifier | Qt::KeypadModifier | Qt::Key_2);
    ASSERT_TRUE(processEventsUntil([&] { return desktop.stored() == keypadTwo; }))
        << (desktop.stored() ? desktop.stored()->toString().toStdString() : "none");
    processEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(recorderText(view), "Super+Keypad 2");
    EXPECT_EQ(statusLine(view), "In force: Super+Keypad 2 starts a capture.");

    // AND Super with the keypad's 2 starts a capture from another program; the main row's 2 does not
    ASSERT_TRUE(desktop.typeIntoOther(QStringLiteral("kp")));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+KP_2")));
    EXPECT_TRUE(processEventsUntil([&] { return desktop.captures == 1; }));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+2")));
    processEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(desktop.captures, 1);
}

void ShiftWithADigitIsNamedAsTheDesktopDoes() {
    RecorderDesktop desktop;
    ASSERT_TRUE(desktop.ready);
    auto& view = *desktop.view;

    // WHEN the user records Super+Shift+2 (which types "@" on this US layout)
    ASSERT_TRUE(clickOn(view.shortcutRecorder()));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+shift+2")));

    // THEN it is stored and shown with the digit, not with "@"
    const QKeySequence superShiftTwo(Qt::META | Qt::SHIFT | Qt::Key_2);
    ASSERT_TRUE(processEventsUntil([&] {
        return desktop.stored().has_value() && desktop.stored() != brivane::app::kDefaultCaptureKeys;
    }));
    EXPECT_EQ(desktop.stored(), superShiftTwo) << desktop.stored()->toString().toStdString();
    processEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(recorderText(view), "Super+Shift+2");

    // AND it starts a capture from another program
    ASSERT_TRUE(desktop.typeIntoOther(QStringLiteral("at")));
    ASSERT_TRUE(sendKeys(QStringLiteral("super+shift+2")));
    EXPECT_TRUE(processEventsUntil([&] { return desktop.captures == 1; }));
}

// The checks exist as tests only in the child, so test discovery never lists them.
const bool registered = [] {
    if (inChild()) {
        using brivane::test::PrivateXServer;
        const char* suite = "ShortcutRecorderX11Child";
        PrivateXServer::registerChildCheck(suite, "RecordingSuperThreeShowsItAndPutsItInForce",
                                           &RecordingSuperThreeShowsItAndPutsItInForce);
        PrivateXServer::registerChildCheck(suite, "ALetterIsRefusedAndStillReachesOtherPrograms",
                                           &ALetterIsRefusedAndStillReachesOtherPrograms);
        PrivateXServer::registerChildCheck(suite, "EscapeKeepsTheShortcutAndBackspaceClearsIt",
                                           &EscapeKeepsTheShortcutAndBackspaceClearsIt);
        PrivateXServer::registerChildCheck(suite,
                                           "AClearedShortcutStaysClearedWhenARefusedRecordingComesBetween",
                                           &AClearedShortcutStaysClearedWhenARefusedRecordingComesBetween);
        PrivateXServer::registerChildCheck(suite, "AKeypadKeyIsRecordedAndGrabbedAsTheKeypads",
                                           &AKeypadKeyIsRecordedAndGrabbedAsTheKeypads);
        PrivateXServer::registerChildCheck(suite, "ShiftWithADigitIsNamedAsTheDesktopDoes",
                                           &ShiftWithADigitIsNamedAsTheDesktopDoes);
    }
    return true;
}();

} // namespace
