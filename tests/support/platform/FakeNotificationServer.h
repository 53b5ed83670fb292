#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace brivane::test {

// A desktop notification server on the session bus under a name of its own (tests never take the
// real one), keeping what it was sent. Registered for the life of the object.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    FakeNotificationServer();
    ~FakeNotificationServer() override;

    // False when there is no session bus or the name could not be taken.
    bool isRegistered() const { return registered_; }
    QString serviceName() const { return serviceName_; }

    QStringList summaries;
    QStringList bodies;

  public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);

  private:
    QString serviceName_;
    bool registered_ = false;
};

} // namespace brivane::test
