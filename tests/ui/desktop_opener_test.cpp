// Opening a page or a folder through the desktop's real opener: stand-in xdg-open programs on the
// PATH that succeed, fail with each of xdg-open's documented codes, crash, are missing, or keep
// running (as xdg-open does while some browsers run), so the user hears of every real failure.
#include "ui/DesktopOpener.h"
#include "ui/DesktopOpenerRun.h"

#include "support/EventLoopWait.h"
#include "support/RecordingLogSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

using brivane::ui::DesktopOpener;

namespace {

struct Shown {
    QString title;
    QString text;
};

class DesktopOpenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bin.isValid());
        previousPath = qgetenv("PATH");
        // Only the stand-in and the shell's basic tools are found.
        qputenv("PATH", (bin.path() + ":/usr/bin:/bin").toUtf8());
    }
    void TearDown() override { qputenv("PATH", previousPath); }

    // Puts an xdg-open on the PATH that records its arguments and then runs `body`.
    void standIn(const QString& body) {
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n%2\n")
                         .arg(bin.filePath("arguments"), body)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList arguments() const {
        QFile file(bin.filePath("arguments"));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    DesktopOpener opener() {
        return DesktopOpener({}, [this](const QString& title, const QString& text) {
            shown.push_back({title, text});
        });
    }

    // Waits until the stand-in ran (it writes its arguments first) and the opener had time to hear of its
    // end.
    void waitForTheRun() {
        ASSERT_TRUE(
            brivane::test::processEventsUntil([this] { return QFile::exists(bin.filePath("arguments")); }));
        brivane::test::processEventsUntil([this] { return !shown.empty(); }, std::chrono::milliseconds(1500));
    }

    QTemporaryDir bin;
    QByteArray previousPath;
    std::vector<Shown> shown;
};

} // namespace

TEST_F(DesktopOpenerTest, AnAddressTheDesktopTakesShowsNothingAndReachesTheOpenerWhole) {
    // GIVEN an opener that succeeds
    standIn("exit 0");
    // WHEN a page with a query and a fragment is opened
    opener().open(QUrl("https://web.example.com/archive?user=a b&x=1#top"));
    waitForTheRun();
    // THEN the opener got the address as its one argument, and nothing is shown
    EXPECT_EQ(arguments().join(' ').toStdString(), "1 https://web.example.com/archive?user=a%20b&x=1#top");
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesktopOpenerTest, EachFailureOfTheOpenerIsShownNamingWhatCouldNotBeOpened) {
    struct Case {
        const char* what;
        QString body;
        QUrl url;
        QString title;
        QString reason;
    };
    const QUrl page("https://web.example.com/archive");
    const QUrl folder = QUrl::fromLocalFile(QDir::tempPath() + "/Brivane logs");
    const std::vector<Case> cases{
        {"no browser set", "echo 'xdg-open: no method available' >&2; exit 3", page,
         "The page could not be opened", "no program is set up to open it"},
        {"no file manager set", "exit 3", folder, "The folder could not be opened",
         "no program is set up to open it"},
        {"a folder that is gone", "exit 2", folder, "The folder could not be opened", "it does not exist"},
        {"the browser failed", "exit 4", page, "The page could not be opened",
         "the program that should open it failed"},
        {"an unknown code", "exit 77", page, "The page could not be opened", "77"},
        {"the opener crashed", "kill -SEGV $$", page, "The page could not be opened", "stopped unexpectedly"},
    };
    for (const Case& c : cases) {
        // GIVEN an opener that fails this way
        QFile::remove(bin.filePath("arguments"));
        shown.clear();
        standIn(c.body);
        const auto log = brivane::test::RecordingLogSink::attach();
        // WHEN the address is opened
        opener().open(c.url);
        waitForTheRun();
        // THEN one message names the address (or the folder's path) and why, and the log says so too
        ASSERT_EQ(shown.size(), 1U) << c.what;
        EXPECT_EQ(shown[0].title, c.title) << c.what;
        const QString where = c.url.isLocalFile() ? c.url.toLocalFile() : c.url.toString();
        EXPECT_TRUE(shown[0].text.contains(where)) << c.what << ": " << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(c.reason)) << c.what << ": " << shown[0].text.toStdString();
        EXPECT_FALSE(log->linesContaining("Could not open " + where.toStdString()).empty()) << c.what;
        // AND a folder reached the opener as its path, a page as its address
        EXPECT_EQ(arguments().value(1).toStdString(),
                  c.url.isLocalFile() ? where.toStdString() : c.url.toString().toStdString())
            << c.what;
    }
}

TEST_F(DesktopOpenerTest, WithoutAnOpenerOnThePathTheMessageSaysSo) {
    // GIVEN no xdg-open anywhere on the PATH
    qputenv("PATH", bin.path().toUtf8());
    // WHEN a page is opened
    opener().open(QUrl("https://web.example.com/archive"));
    ASSERT_TRUE(brivane::test::processEventsUntil([this] { return !shown.empty(); }));
    // THEN the message says the opener could not be started
    EXPECT_EQ(shown[0].title, "The page could not be opened");
    EXPECT_TRUE(shown[0].text.contains("xdg-open could not be started")) << shown[0].text.toStdString();
}

TEST_F(DesktopOpenerTest, AnOpenerStillRunningHasOpenedSomethingAndItsLaterEndIsNoFailure) {
    // GIVEN an opener that stays (as xdg-open does until a browser it started quits) and then fails
    standIn("sleep 1; exit 1");
    // WHEN a page is opened with a short settling time
    DesktopOpener patient(
        {},
        [this](const QString& title, const QString& text) {
            shown.push_back({title, text});
        },
        std::chrono::milliseconds(200));
    patient.open(QUrl("https://web.example.com/archive"));
    // THEN its end long after it settled shows nothing
    ASSERT_TRUE(
        brivane::test::processEventsUntil([this] { return QFile::exists(bin.filePath("arguments")); }));
    brivane::test::processEventsFor(std::chrono::milliseconds(1800));
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesktopOpenerTest, AnInvalidAddressIsShownAtOnceWithoutRunningAnything) {
    standIn("exit 0");
    opener().open(QUrl());
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].title, "The page could not be opened");
    EXPECT_FALSE(QFile::exists(bin.filePath("arguments")));
}

TEST_F(DesktopOpenerTest, AnOpenerStillRunningWhenTheProgramQuitsIsStoppedWithoutAMessage) {
    // GIVEN an opener that would run for a long time
    standIn(QStringLiteral("echo $$ > '%1'; exec sleep 60").arg(bin.filePath("pid")));
    opener().open(QUrl("https://web.example.com/archive"));
    ASSERT_TRUE(brivane::test::processEventsUntil([this] { return QFile::exists(bin.filePath("pid")); }));
    QFile pidFile(bin.filePath("pid"));
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return pidFile.size() > 0; }));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pidFile.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);

    // WHEN the program quits (the application takes its runs with it)
    const auto runs = QCoreApplication::instance()->findChildren<brivane::ui::DesktopOpenerRun*>();
    ASSERT_EQ(runs.size(), 1);
    delete runs.front();

    // THEN the opener is gone at once (reaped, not left behind) and nothing was shown
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_TRUE(shown.empty());
}
