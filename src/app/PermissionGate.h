#pragma once

#include <QObject>

namespace brivane::app {

class Permission;

// The program's view of its permissions: start-up and the permission window read hasPermission(),
// which mirrors the screen-recording permission's flag from creation on.
class PermissionGate final : public QObject {
    Q_OBJECT
  public:
    explicit PermissionGate(Permission& screenRecordingPermission, QObject* parent = nullptr);

    bool hasPermission() const noexcept { return hasPermission_; }
    Permission& screenRecordingPermission() const noexcept { return *screenRecordingPermission_; }

  signals:
    void hasPermissionChanged(bool granted);

  private:
    void observePermission();

    bool hasPermission_ = false;
    Permission* screenRecordingPermission_;
    QMetaObject::Connection observer_;
};

} // namespace brivane::app
