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
    EXPECT_TRUE(child.output.contains("[  PASSED  ] 3 tests")) << child.output.toStdString();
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
    }
    return true;
}();

} // namespace
