// Every action of the shell answers the user: start-up notices for a missing tray or a hot key
// that does not work, a message when an address or folder cannot be opened or the archive is not
// configured, and a failed update check logged once.
#include "AppDelegateTestSupport.h"
#include "app/AppDelegate.h"
#include "app/LogViewer.h"
#include "app/LogViewerModel.h"
#include "app/SoftwareUpdateController.h"
#include "app/StartupNotices.h"
#include "platform/AppPaths.h"
#include "support/EventLoopWait.h"
#include "support/RecordingLogSink.h"
#include "ui/DesktopOpener.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace brivane;
using app::StartupNotices;
using platform::HotKeyStatus;

namespace {

struct Shown {
    QString title;
    QString text;
};

class ShellMessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(start.folder.isValid());
        delegate.setNotifier([this](const QString& summary, const QString& body) {
            notices.push_back({summary, body});
        });
        delegate.setDesktopOpener(ui::DesktopOpener(
            [this](const QUrl& url, const ui::DesktopOpener::Done& done) {
                opened.push_back(url);
                done(opens ? QString() : QStringLiteral("no program is set up to open it"));
            },
            [this](const QString& title, const QString& text) {
                shown.push_back({title, text});
            }));
    }
    void TearDown() override { qunsetenv("BRIVANE_WEB_APP_URL"); }

    test::FreshStart start;
    app::AppDelegate& delegate = start.delegate;
    std::vector<Shown> notices;
    std::vector<Shown> shown;
    std::vector<QUrl> opened;
    bool opens = true;
};

} // namespace

TEST(StartupNoticesTest, AHotKeyThatDoesNotWorkIsNamedWithTheReason) {
    const QKeySequence superTwo(Qt::META | Qt::Key_2);
    // GIVEN each state of the capture hot key's grab WHEN start-up decides THEN only failures are told
    EXPECT_FALSE(StartupNotices::hotKey(HotKeyStatus::active, superTwo).has_value());
    EXPECT_FALSE(StartupNotices::hotKey(HotKeyStatus::none, superTwo).has_value());
    for (HotKeyStatus failure : {HotKeyStatus::taken, HotKeyStatus::unsupportedKey, HotKeyStatus::unavailable,
                                 HotKeyStatus::failed}) {
        const auto notice = StartupNotices::hotKey(failure, superTwo);
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(notice->summary, "Brivane: Super+2 does not start a capture");
        EXPECT_TRUE(notice->body.startsWith(platform::hotKeyStatusText(failure)))
            << notice->body.toStdString();
        // AND another shortcut is suggested where one could help
        EXPECT_EQ(notice->body.contains("Settings > General"), failure != HotKeyStatus::unavailable);
    }
}

TEST(StartupNoticesTest, WithoutATrayTheNoticeSaysHowToReachTheProgram) {
    // WHEN the hot key works THEN the notice names it and says the menu needs a tray
    const auto working = StartupNotices::noTray(QKeySequence(Qt::META | Qt::Key_2), HotKeyStatus::active);
    EXPECT_EQ(working.summary, "Brivane is running without a tray icon");
    EXPECT_TRUE(working.body.contains("Press Super+2 to capture")) << working.body.toStdString();
    EXPECT_TRUE(working.body.contains("system tray"));
    // WHEN it does not THEN the notice does not promise it
    const auto taken = StartupNotices::noTray(QKeySequence(Qt::META | Qt::Key_2), HotKeyStatus::taken);
    EXPECT_FALSE(taken.body.contains("Super+2"));
    EXPECT_TRUE(taken.body.contains("system tray"));
    // WHEN the user cleared the shortcut THEN no key is promised either
    const auto cleared = StartupNotices::noTray(QKeySequence(), HotKeyStatus::none);
    EXPECT_FALSE(cleared.body.contains("Press")) << cleared.body.toStdString();
    EXPECT_TRUE(cleared.body.contains("system tray"));
}

TEST_F(ShellMessagesTest, StartupWithoutATrayOrAWorkingHotKeySendsNotices) {
    // GIVEN a desktop without a tray (and offscreen: no global hot keys)
    delegate.setTrayCheck([] { return false; }, std::chrono::milliseconds(300));
    const auto log = test::RecordingLogSink::attach();

    // WHEN start-up runs
    delegate.initialSetup();

    // THEN one notice says at once why the hot key does not work
    ASSERT_EQ(notices.size(), 1U);
    EXPECT_EQ(notices[0].title, "Brivane: Super+2 does not start a capture");
    // AND once no tray came within the grace period, one says how to reach the program, and the
    // missing tray is logged
    ASSERT_TRUE(test::processEventsUntil([this] { return notices.size() == 2U; }));
    EXPECT_EQ(notices[1].title, "Brivane is running without a tray icon");
    EXPECT_FALSE(log->linesContaining("No system tray").empty());
    test::processEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(notices.size(), 2U);
}

TEST_F(ShellMessagesTest, ATrayThatStartsShortlyAfterTheProgramIsWaitedForWithoutANotice) {
    // GIVEN a login where the program starts before the panel, whose tray comes a moment later
    bool trayRuns = false;
    delegate.setTrayCheck([&trayRuns] { return trayRuns; });
    const auto log = test::RecordingLogSink::attach();

    // WHEN start-up runs and the tray appears 0.3 s later
    delegate.initialSetup();
    QTimer::singleShot(300, [&trayRuns] { trayRuns = true; });
    test::processEventsFor(std::chrono::milliseconds(1500));

    // THEN only the hot key is told about; no notice or log line speaks of a missing tray
    ASSERT_EQ(notices.size(), 1U);
    EXPECT_EQ(notices[0].title, "Brivane: Super+2 does not start a capture");
    EXPECT_TRUE(log->linesContaining("No system tray").empty());
}

TEST_F(ShellMessagesTest, WithATrayOnlyTheHotKeyIsTold) {
    delegate.setTrayCheck([] { return true; }, std::chrono::milliseconds(100));
    delegate.initialSetup();
    test::processEventsFor(std::chrono::milliseconds(300));
    ASSERT_EQ(notices.size(), 1U);
    EXPECT_EQ(notices[0].title, "Brivane: Super+2 does not start a capture");
}

TEST_F(ShellMessagesTest, VisitArchiveWithoutAnAddressShowsAMessage) {
    // GIVEN no web application address
    qputenv("BRIVANE_WEB_APP_URL", "");
    // WHEN "Visit archive" is chosen
    delegate.visitArchive();
    // THEN nothing is opened and a short message names the setting
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].title, "The archive cannot be opened");
    EXPECT_TRUE(shown[0].text.contains("BRIVANE_WEB_APP_URL"));
}

TEST_F(ShellMessagesTest, AnAddressNoProgramOpensIsNamedInAMessage) {
    // GIVEN a configured archive and a desktop that cannot open web pages
    qputenv("BRIVANE_WEB_APP_URL", "https://web.example.com/");
    opens = false;
    // WHEN "Visit archive" is chosen
    delegate.visitArchive();
    // THEN the page was handed over and the failure is shown with its address
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0], QUrl("https://web.example.com/archive"));
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].title, "The page could not be opened");
    EXPECT_TRUE(shown[0].text.contains("https://web.example.com/archive"));

    // AND an address that opens shows nothing
    opens = true;
    delegate.visitArchive();
    EXPECT_EQ(shown.size(), 1U);
}

TEST(DesktopOpenerTest, AFolderNoProgramOpensIsNamedInAMessage) {
    // GIVEN the log view on a desktop without a file manager
    app::LogViewer view(new app::LogViewerModel(std::vector<logger::LogFileRecord>{}));
    std::vector<Shown> shown;
    view.setDesktopOpener(
        ui::DesktopOpener([](const QUrl&, const ui::DesktopOpener::Done& done) { done("it does not exist"); },
                          [&](const QString& title, const QString& text) {
                              shown.push_back({title, text});
                          }));
    // WHEN "Open logs directory" is clicked
    QTest::mouseClick(view.openLogsDirectoryButton(), Qt::LeftButton);
    // THEN the message names the Documents folder
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].title, "The folder could not be opened");
    EXPECT_TRUE(shown[0].text.contains(platform::AppPaths::documentsDirectory()))
        << shown[0].text.toStdString();
}

TEST(SoftwareUpdateControllerLog, AFailedCheckIsLoggedOnce) {
    // GIVEN a feed that cannot be read (plain HTTP is refused)
    const auto log = test::RecordingLogSink::attach();
    QStringList shown;
    app::SoftwareUpdateController controller(
        new services::UpdateChecker(QStringLiteral("http://127.0.0.1:9/appcast.xml"), QStringLiteral("1")),
        [&shown](const QString& title, const QString&) { shown << title; });
    // WHEN the user checks for updates
    controller.checkForUpdates();
    ASSERT_TRUE(test::processEventsUntil([&] { return !shown.isEmpty(); }));
    // THEN the dialog says it failed and the log holds one line of it
    EXPECT_EQ(shown[0], "Update check failed");
    EXPECT_EQ(log->linesContaining("Update check failed").size(), 1U);
}

TEST(DesktopOpenerTest, TheLogsFolderThatTheDesktopsOpenerFailsOnIsNamed) {
    // GIVEN a desktop whose opener fails (a stand-in xdg-open on the PATH that exits with 3)
    QTemporaryDir bin;
    QFile script(bin.filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    // AND the log view with the program's own opener
    app::LogViewer view(new app::LogViewerModel(std::vector<logger::LogFileRecord>{}));
    std::vector<Shown> shown;
    view.setDesktopOpener(ui::DesktopOpener({}, [&](const QString& title, const QString& text) {
        shown.push_back({title, text});
    }));
    // WHEN "Open logs directory" is clicked
    QTest::mouseClick(view.openLogsDirectoryButton(), Qt::LeftButton);
    // THEN, once the opener ended, the message names the Documents folder and why
    EXPECT_TRUE(test::processEventsUntil([&] { return !shown.empty(); }));
    qputenv("PATH", path);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].title, "The folder could not be opened");
    EXPECT_TRUE(shown[0].text.contains(platform::AppPaths::documentsDirectory()))
        << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains("no program is set up to open it")) << shown[0].text.toStdString();
}
