#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

class QTimer;

namespace brivane::app {

// A system permission the program needs, with the polling that waits for the user to grant it.
// A concrete permission says what it is and how the system is asked.
//
// hasPermissionAssigned() is emitted on every assignment of the flag, also when the value stays
// the same; that is what the grant observer listens to.
class Permission : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kPollInterval{1000};

    explicit Permission(QObject* parent = nullptr);
    ~Permission() override;

    // What the permission window shows: the permission's name and why it is needed.
    virtual QString title() const = 0;
    virtual QStringList details() const = 0;
    virtual QStringList notes() const { return {}; }

    bool hasPermission() const noexcept { return hasPermission_; }
    void setHasPermission(bool granted);

    // Emits granted() once access is granted. When it is missing, asks for it and checks again
    // every poll interval until granted; a second call while polling restarts the one poll timer.
    // When access is already granted, sets the flag and emits granted() at once.
    void requestAccess();
    // Ends the polling and the grant observer.
    void stopObserving();

    bool isPolling() const;
    bool isObservingGrant() const noexcept { return static_cast<bool>(grantObserver_); }
    // Shorter intervals let tests run the polling without waiting whole seconds.
    void setPollInterval(std::chrono::milliseconds interval);

  signals:
    void hasPermissionAssigned(bool granted);
    // Access was granted after requestAccess(); once per wait.
    void granted();

  protected:
    // Asks the system whether access is granted, without asking the user.
    virtual bool check() const = 0;
    // Asks the system (and so the user) for access.
    virtual void request() = 0;

  private:
    void poll();

    bool hasPermission_ = false;
    QTimer* pollTimer_ = nullptr;
    QMetaObject::Connection grantObserver_;
};

} // namespace brivane::app
