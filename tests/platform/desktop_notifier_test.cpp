// Desktop notifications over the session bus: delivered to a notification server (the test runs
// its own under a bus name of its own), and without a server only logged, never waited for.
#include "platform/DesktopNotifier.h"

#include "support/EventLoopWait.h"
#include "support/FakeNotificationServer.h"
#include "support/RecordingLogSink.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>

#include <gtest/gtest.h>

using brivane::platform::DesktopNotifier;
using brivane::test::FakeNotificationServer;

TEST(DesktopNotifierTest, TheServerGetsTheSummaryAndTheBody) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    }
    // GIVEN a notification server on the bus
    FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    DesktopNotifier notifier(server.serviceName());
    bool delivered = false;
    QObject::connect(&notifier, &DesktopNotifier::delivered, [&delivered] { delivered = true; });

    // WHEN a notification is sent
    EXPECT_TRUE(notifier.notify(QStringLiteral("Brivane: Super+2 does not start a capture"),
                                QStringLiteral("Another program already uses this shortcut.")));

    // THEN the server got it as it was sent
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return delivered; }));
    EXPECT_EQ(server.summaries, QStringList{"Brivane: Super+2 does not start a capture"});
    EXPECT_EQ(server.bodies, QStringList{"Another program already uses this shortcut."});
}

TEST(DesktopNotifierTest, WithoutAServerTheFailureIsOnlyLogged) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    }
    // GIVEN no server under the name
    const auto log = brivane::test::RecordingLogSink::attach();
    DesktopNotifier notifier(
        QStringLiteral("app.brivane.test.Notifications.absent.p%1").arg(QCoreApplication::applicationPid()));
    QString reason;
    QObject::connect(&notifier, &DesktopNotifier::failed, [&reason](const QString& why) { reason = why; });

    // WHEN a notification is sent THEN the call returns at once and the failure arrives as a log line
    EXPECT_TRUE(notifier.notify(QStringLiteral("summary"), QStringLiteral("body")));
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return !reason.isEmpty(); }));
    EXPECT_FALSE(log->linesContaining("The desktop notification was not shown").empty());
}
