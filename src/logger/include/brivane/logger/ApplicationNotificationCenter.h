#pragma once

#include "brivane/logger/ApplicationCallbackType.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace brivane::logger {

// Where the program posts application events by name and the notification source listens.
// An observer may register several times for one event and is then called once per registration.
class ApplicationNotificationCenter {
  public:
    using Callback = std::function<void(const std::string& notificationName)>;

    static ApplicationNotificationCenter& shared();

    void addObserver(const void* observer, ApplicationCallbackType type, Callback callback);
    // Removes every registration of `observer` for `type`.
    void removeObservers(const void* observer, ApplicationCallbackType type);
    // Removes every registration of `observer`.
    void removeObserver(const void* observer);
    // Calls each registration for `type`, in registration order, on the posting thread.
    void post(ApplicationCallbackType type);

  private:
    struct Registration {
        const void* observer;
        ApplicationCallbackType type;
        Callback callback;
    };
    std::mutex mutex_;
    std::vector<Registration> registrations_;
};

} // namespace brivane::logger
