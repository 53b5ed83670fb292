// Desktop notifications over the session bus: delivered to a notification server (the test runs
// its own under a bus name of its own), and without a server only logged, never waited for.
#include "platform/DesktopNotifier.h"

#include "support/EventLoopWait.h"
#include "support/RecordingLogSink.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QVariantMap>

#include <gtest/gtest.h>

using brivane::platform::DesktopNotifier;

namespace {

class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    QStringList summaries;
    QStringList bodies;

  public slots:
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        summaries << summary;
        bodies << body;
        return static_cast<uint>(summaries.size());
    }
};

QString uniqueServiceName() {
    return QStringLiteral("app.brivane.test.Notifications.p%1").arg(QCoreApplication::applicationPid());
}

} // namespace

TEST(DesktopNotifierTest, TheServerGetsTheSummaryAndTheBody) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    }
    // GIVEN a notification server on the bus
    FakeNotificationServer server;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(uniqueServiceName()));
    DesktopNotifier notifier(uniqueServiceName());
    bool delivered = false;
    QObject::connect(&notifier, &DesktopNotifier::delivered, [&delivered] { delivered = true; });

    // WHEN a notification is sent
    EXPECT_TRUE(notifier.notify(QStringLiteral("Brivane: Super+2 does not start a capture"),
                                QStringLiteral("Another program already uses this shortcut.")));

    // THEN the server got it as it was sent
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return delivered; }));
    EXPECT_EQ(server.summaries, QStringList{"Brivane: Super+2 does not start a capture"});
    EXPECT_EQ(server.bodies, QStringList{"Another program already uses this shortcut."});
    bus.unregisterService(uniqueServiceName());
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

TEST(DesktopNotifierTest, WithoutAServerTheFailureIsOnlyLogged) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    }
    // GIVEN no server under the name
    const auto log = brivane::test::RecordingLogSink::attach();
    DesktopNotifier notifier(uniqueServiceName() + QStringLiteral(".absent"));
    QString reason;
    QObject::connect(&notifier, &DesktopNotifier::failed, [&reason](const QString& why) { reason = why; });

    // WHEN a notification is sent THEN the call returns at once and the failure arrives as a log line
    EXPECT_TRUE(notifier.notify(QStringLiteral("summary"), QStringLiteral("body")));
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return !reason.isEmpty(); }));
    EXPECT_FALSE(log->linesContaining("The desktop notification was not shown").empty());
}

#include "desktop_notifier_test.moc"
