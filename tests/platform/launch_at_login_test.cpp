#include "platform/LaunchAtLogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using brivane::platform::LaunchAtLogin;

namespace {

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Sets XDG_CONFIG_HOME for one test and puts the old value back.
class ScopedConfigHome {
  public:
    explicit ScopedConfigHome(const QString& path)
        : hadOld_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), old_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", path.toUtf8());
    }
    ~ScopedConfigHome() {
        if (hadOld_) {
            qputenv("XDG_CONFIG_HOME", old_);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }

  private:
    bool hadOld_;
    QByteArray old_;
};

} // namespace

TEST(LaunchAtLoginTest, SwitchingOnWritesTheAutostartEntryAndOffRemovesIt) {
    // GIVEN a fresh XDG_CONFIG_HOME without an autostart folder
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ScopedConfigHome home(config.path());
    LaunchAtLogin launch;
    const QString expectedPath = config.path() + "/autostart/app.brivane.Brivane.desktop";
    ASSERT_EQ(launch.desktopFilePath(), expectedPath);
    EXPECT_FALSE(launch.isEnabled());

    // WHEN "Open on startup" is switched on
    ASSERT_TRUE(launch.setEnabled(true));

    // THEN the entry starts this very binary
    EXPECT_TRUE(launch.isEnabled());
    const QString entry = readAll(expectedPath);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nName=Brivane\n"));
    EXPECT_TRUE(entry.contains(
        "\nExec=" + LaunchAtLogin::execArgument(QCoreApplication::applicationFilePath()) + "\n"));
    EXPECT_TRUE(entry.contains("\nX-GNOME-Autostart-enabled=true\n"));

    // WHEN it is switched off, twice
    ASSERT_TRUE(launch.setEnabled(false));
    ASSERT_TRUE(launch.setEnabled(false));

    // THEN the file is gone and nothing failed
    EXPECT_FALSE(QFile::exists(expectedPath));
    EXPECT_FALSE(launch.isEnabled());
}

TEST(LaunchAtLoginTest, RelativeOrEmptyConfigHomeFallsBackToTheHomeFolder) {
    // GIVEN XDG_CONFIG_HOME values that XDG ignores (empty or relative)
    for (const char* value : {"", "relative/config"}) {
        ScopedConfigHome home(value);

        // THEN the autostart folder is the one under the home folder
        EXPECT_EQ(LaunchAtLogin::defaultAutostartDirectory(), QDir::homePath() + "/.config/autostart")
            << value;
    }
}

TEST(LaunchAtLoginTest, EntryDisabledByTheDesktopCountsAsOff) {
    // GIVEN entries that a desktop's settings switched off, and one of ours
    QTemporaryDir config;
    LaunchAtLogin launch(config.path(), "/usr/bin/brivane");
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=brivane\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nType=Application\nExec=brivane\nHidden=true\n", false},
        {"[Desktop Entry]\nType=Application\nExec=brivane\nX-GNOME-Autostart-enabled=true\n", true},
        {"[Other Group]\nHidden=true\n[Desktop Entry]\nExec=brivane\n", true},
    };
    for (const auto& c : cases) {
        QFile file(launch.desktopFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();

        // THEN isEnabled reads the entry's own switches
        EXPECT_EQ(launch.isEnabled(), c.enabled) << c.text;
    }

    // AND switching on again rewrites the entry as enabled
    ASSERT_TRUE(launch.setEnabled(true));
    EXPECT_TRUE(launch.isEnabled());
}

TEST(LaunchAtLoginTest, ExecArgumentQuotesAndEscapesPaths) {
    // GIVEN binary paths with characters the desktop-entry Exec key treats specially
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/brivane", "/usr/bin/brivane"},
        {"/opt/My Apps/brivane", "\"/opt/My Apps/brivane\""},
        {"/opt/100%/brivane", "/opt/100%%/brivane"},
        {"/opt/a$b/brivane", "\"/opt/a\\\\$b/brivane\""},
        {"/opt/a\"b/brivane", "\"/opt/a\\\\\"b/brivane\""},
        {"/opt/a\\b/brivane", "\"/opt/a\\\\\\\\b/brivane\""},
    };
    for (const auto& c : cases) {
        // THEN each becomes one argument as written in the file
        EXPECT_EQ(LaunchAtLogin::execArgument(c.path), c.exec) << c.path;
    }
}

TEST(LaunchAtLoginTest, UnwritableFolderReportsFailure) {
    // GIVEN an autostart folder whose place is taken by a file
    QTemporaryDir config;
    const QString blocked = config.path() + "/autostart";
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LaunchAtLogin launch(blocked, "/usr/bin/brivane");

    // WHEN switching on
    const bool written = launch.setEnabled(true);

    // THEN it says it failed and why, and stays off
    EXPECT_FALSE(written);
    EXPECT_FALSE(launch.lastError().isEmpty());
    EXPECT_FALSE(launch.isEnabled());
}
