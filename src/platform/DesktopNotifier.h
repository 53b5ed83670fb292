#pragma once

#include <QObject>
#include <QString>

namespace brivane::platform {

// Short desktop notifications through the session bus (org.freedesktop.Notifications). The call
// is asynchronous: without a bus or a notification server it only logs, it never waits.
class DesktopNotifier final : public QObject {
    Q_OBJECT
  public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");

    // `service` is the bus name of the notification server (tests run one of their own).
    explicit DesktopNotifier(QString service = kService, QObject* parent = nullptr);

    // Sends the notification; false when it could not even be sent (no session bus).
    bool notify(const QString& summary, const QString& body);

  signals:
    // The server's answer: delivered, or why not (for the log and for tests).
    void delivered();
    void failed(const QString& reason);

  private:
    QString service_;
};

} // namespace brivane::platform
