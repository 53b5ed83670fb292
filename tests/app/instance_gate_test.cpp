// The single-instance gate: a second copy, or one whose lock cannot be used, does not run and says
// why on standard error and in a desktop notification (to a notification server of the test's own).
#include "app/InstanceGate.h"

#include "app/ShortcutNames.h"
#include "platform/DesktopNotifier.h"
#include "platform/ShortcutStore.h"
#include "platform/SingleInstance.h"
#include "support/FakeNotificationServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using brivane::app::InstanceGate;
using brivane::platform::DesktopNotifier;
using brivane::platform::ShortcutStore;
using brivane::platform::SingleInstance;
using brivane::test::FakeNotificationServer;

class InstanceGateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!server.isRegistered()) {
            GTEST_SKIP() << "no session bus (run under dbus-run-session)";
        }
        qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    // Runs the gate over `lockPath`; what it printed on standard error goes to `printed`.
    bool admit(SingleInstance& lock, std::string& printed) {
        DesktopNotifier notifier(server.serviceName());
        testing::internal::CaptureStderr();
        const bool admitted = InstanceGate(lock, notifier).admit();
        printed = testing::internal::GetCapturedStderr();
        return admitted;
    }

    QTemporaryDir root;
    FakeNotificationServer server;
};

TEST_F(InstanceGateTest, TheFirstCopyRunsQuietly) {
    // GIVEN no other copy
    SingleInstance lock(root.filePath("instance.lock"));
    std::string printed;
    // WHEN the gate is asked / THEN this copy runs, holding the lock, and nothing is said
    EXPECT_TRUE(admit(lock, printed));
    EXPECT_TRUE(lock.isAcquired());
    EXPECT_TRUE(printed.empty()) << printed;
    EXPECT_TRUE(server.summaries.isEmpty());
}

TEST_F(InstanceGateTest, ASecondCopyTellsHowToReachTheFirst) {
    // GIVEN a running copy, and capture shortcuts as a user may have left them
    SingleInstance first(root.filePath("instance.lock"));
    ASSERT_EQ(first.tryAcquire(), SingleInstance::Result::acquired);
    const struct {
        const char* name;
        std::optional<QKeySequence> stored; // none: nothing stored; empty: cleared
        const char* says;
    } cases[] = {
        {"the default", std::nullopt,
         "Press Super+2 to capture part of the screen, or use Brivane's icon in the system tray."},
        {"a recorded one", QKeySequence(Qt::META | Qt::Key_3), "Press Super+3 to capture"},
        {"none (cleared)", QKeySequence(),
         "Use Brivane's icon in the system tray to capture part of the screen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShortcutStore::remove(brivane::app::kCaptureShortcut);
        if (c.stored) {
            ASSERT_TRUE(ShortcutStore::write(brivane::app::kCaptureShortcut, *c.stored));
        }
        server.summaries.clear();
        server.bodies.clear();
        SingleInstance second(root.filePath("instance.lock"));
        std::string printed;

        // WHEN a second copy asks the gate
        const bool admitted = admit(second, printed);

        // THEN it does not run, says so on standard error, and the notification tells how to reach the first
        EXPECT_FALSE(admitted);
        EXPECT_NE(printed.find("is already running"), std::string::npos) << printed;
        ASSERT_EQ(server.summaries, QStringList{QStringLiteral("Brivane is already running")});
        EXPECT_TRUE(server.bodies.first().contains(QString::fromUtf8(c.says)))
            << server.bodies.first().toStdString();
    }
}

TEST_F(InstanceGateTest, ALockThatCannotBeUsedStopsTheStartAndSaysWhy) {
    // GIVEN a folder, a symbolic link and a plain file where the lock or its folder would be
    ASSERT_TRUE(QDir().mkpath(root.filePath("folder.lock")));
    QFile plain(root.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QFile::link(root.filePath("plain"), root.filePath("link.lock")));
    for (const QString& path : {root.filePath("folder.lock"), root.filePath("link.lock"),
                                root.filePath("plain/data/instance.lock")}) {
        SCOPED_TRACE(path.toStdString());
        server.summaries.clear();
        server.bodies.clear();
        SingleInstance lock(path);
        std::string printed;

        // WHEN a copy asks the gate
        const bool admitted = admit(lock, printed);

        // THEN it does not run, and both standard error and the notification give the lock's reason
        EXPECT_FALSE(admitted);
        EXPECT_NE(printed.find(lock.failure().toStdString()), std::string::npos) << printed;
        ASSERT_EQ(server.summaries, QStringList{QStringLiteral("Brivane did not start")});
        EXPECT_EQ(server.bodies.first(), lock.failure());
        EXPECT_TRUE(lock.failure().contains(path)) << lock.failure().toStdString();
    }
}

TEST_F(InstanceGateTest, WithoutANotificationServerTheGateStillAnswers) {
    // GIVEN a running copy and no notification server under the notifier's name
    SingleInstance first(root.filePath("instance.lock"));
    ASSERT_EQ(first.tryAcquire(), SingleInstance::Result::acquired);
    SingleInstance second(root.filePath("instance.lock"));
    DesktopNotifier notifier(server.serviceName() + QStringLiteral(".absent"));

    // WHEN a second copy asks the gate / THEN it is refused, with the line on standard error
    testing::internal::CaptureStderr();
    EXPECT_FALSE(InstanceGate(second, notifier).admit());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is already running"), std::string::npos);
}

} // namespace
