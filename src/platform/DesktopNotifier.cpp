/*
 * Sends a desktop notification as an asynchronous Notify call on the session bus and reports the
 * server's answer later through delivered() or failed(). notify() returns before any answer, and a
 * watcher owned by the notifier brings the reply back to the event loop.
 */
#include "platform/DesktopNotifier.h"

#include "brivane/logger/Log.h"
#include "platform/ApplicationIdentity.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace brivane::platform {

namespace {

// How long the server is asked to show the notification, in milliseconds; it is the Notify call's
// last argument.
constexpr int kExpireMs = 10000;
// An answer that takes longer than this is given up (the notification may still show).
constexpr int kReplyTimeoutMs = 5000;

} // namespace

DesktopNotifier::DesktopNotifier(QString service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {}

bool DesktopNotifier::notify(const QString& summary, const QString& body) {
    logger::log("Desktop notification: " + summary.toStdString() + " " + body.toStdString(),
                logger::Level::info);
    // Asking Qt for the session bus when there is none would autolaunch one.
    if (!Keychain::sessionBusAvailable() || !QDBusConnection::sessionBus().isConnected()) {
        logger::log("The desktop notification was not shown: no session bus.", logger::Level::error);
        emit failed(QStringLiteral("no session bus"));
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        service_, QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The Notify arguments in the order the method takes them: application name, id 0 (a new
    // notification, not a replacement), icon name, summary, body, no actions, no hints and the
    // expiry.
    call << QCoreApplication::applicationName() << 0U << applicationIdentity() << summary << body
         << QStringList() << QVariantMap() << kExpireMs;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // The watcher is deleted once control is back in the event loop, after this handler ends.
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            const QString reason = reply.error().message();
            logger::log("The desktop notification was not shown: " + reason.toStdString(),
                        logger::Level::error);
            emit failed(reason);
            return;
        }
        emit delivered();
    });
    return true;
}

} // namespace brivane::platform
