/*
 * Exports its slots on the session bus at the standard notifications path under a per-process
 * name, and records each notification's summary and body.
 */
#include "support/FakeNotificationServer.h"

#include "platform/Keychain.h"

#include <QCoreApplication>

namespace brivane::test {

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

FakeNotificationServer::FakeNotificationServer()
    : serviceName_(
          QStringLiteral("app.brivane.test.Notifications.p%1").arg(QCoreApplication::applicationPid())) {
    // Asking Qt for a session bus where there is none would autolaunch one.
    if (!platform::Keychain::sessionBusAvailable()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The && chain short-circuits: without a connection nothing is registered, and the service
    // name is claimed only after the object is exported.
    registered_ = bus.isConnected() && bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
                  bus.registerService(serviceName_);
}

FakeNotificationServer::~FakeNotificationServer() {
    if (registered_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(serviceName_);
        bus.unregisterObject(kPath);
    }
}

uint FakeNotificationServer::Notify(const QString&, uint, const QString&, const QString& summary,
                                    const QString& body, const QStringList&, const QVariantMap&, int) {
    summaries << summary;
    bodies << body;
    // The id is the running count, so the first notification gets 1 and the second 2.
    return static_cast<uint>(summaries.size());
}

} // namespace brivane::test
