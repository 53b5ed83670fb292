#pragma once

#include <QString>

namespace brivane::platform {
class DesktopNotifier;
class SingleInstance;
} // namespace brivane::platform

namespace brivane::app {

// Lets one copy of the program run per user and data folder: two would write the same log files
// and fight over the hot key. A copy that finds another one running, or cannot take the lock for
// any reason (a folder or a link in its place, a data folder that cannot be made), does not run:
// it says why on standard error and in a desktop notification, which also tells how to reach the
// running copy. Started from a desktop menu, standard error is seen by nobody.
class InstanceGate {
  public:
    InstanceGate(platform::SingleInstance& lock, platform::DesktopNotifier& notifier);

    // True when this copy may run (it then holds the lock). Otherwise the reason has been told;
    // the call returns once the notification server has answered, or after a few seconds.
    bool admit();

  private:
    void notify(const QString& summary, const QString& body);

    platform::SingleInstance& lock_;
    platform::DesktopNotifier& notifier_;
};

} // namespace brivane::app
