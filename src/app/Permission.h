#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QTimer;

namespace brivane::app {

// A system permission the program needs, with the polling that waits for the user to grant it.
//
// hasPermissionAssigned() is emitted on every assignment of the flag, also when the value stays
// the same; that is what the grant observer listens to.
class Permission : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kPollInterval{1000};

    explicit Permission(QObject* parent = nullptr);
    ~Permission() override;

    bool hasPermission() const noexcept { return hasPermission_; }
    void setHasPermission(bool granted);

    QString title;
    QStringList details;
    QStringList notes;
    // Asks the system whether access is granted, without asking the user.
    std::function<bool()> check;
    // Asks the system (and so the user) for access.
    std::function<void()> request;
    // Brings the program to the front as access is granted, before onGranted runs (by default
    // every visible window of the program is raised and the first made active).
    std::function<void()> activate;

    // Runs onGranted once access is granted. When it is missing, asks for it and checks again every
    // poll interval until granted; a second call while polling restarts the one poll timer.
    // When access is already granted, sets the flag and runs onGranted at once.
    void requestAccess(std::function<void()> onGranted);
    // Ends the polling and the grant observer.
    void stopObserving();

    bool isPolling() const;
    bool isObservingGrant() const noexcept { return static_cast<bool>(grantObserver_); }
    // Shorter intervals let tests run the polling without waiting whole seconds.
    void setPollInterval(std::chrono::milliseconds interval);

  signals:
    void hasPermissionAssigned(bool granted);

  private:
    void poll();

    bool hasPermission_ = false;
    QTimer* pollTimer_ = nullptr;
    QMetaObject::Connection grantObserver_;
};

} // namespace brivane::app
