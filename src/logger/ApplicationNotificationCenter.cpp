/*
 * Keeps a mutex-guarded list of observer registrations keyed by an opaque pointer and a callback
 * type. Posting a type calls each matching callback with the full notification name. shared()
 * returns a single process-wide instance.
 */
#include "brivane/logger/ApplicationNotificationCenter.h"

#include <algorithm>

namespace brivane::logger {

ApplicationNotificationCenter& ApplicationNotificationCenter::shared() {
    static ApplicationNotificationCenter center;
    return center;
}

void ApplicationNotificationCenter::addObserver(const void* observer, ApplicationCallbackType type,
                                                Callback callback) {
    std::lock_guard lock(mutex_);
    // Duplicates are not merged: registering the same observer and type twice makes post call it
    // twice.
    registrations_.push_back({observer, type, std::move(callback)});
}

void ApplicationNotificationCenter::removeObservers(const void* observer, ApplicationCallbackType type) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_,
                  [&](const Registration& r) { return r.observer == observer && r.type == type; });
}

void ApplicationNotificationCenter::removeObserver(const void* observer) {
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const Registration& r) { return r.observer == observer; });
}

void ApplicationNotificationCenter::post(ApplicationCallbackType type) {
    std::vector<Callback> callbacks;
    {
        std::lock_guard lock(mutex_);
        for (const auto& r : registrations_) {
            if (r.type == type) {
                // Copies of the callbacks are taken so the list can change while they run.
                callbacks.push_back(r.callback);
            }
        }
    }
    // Called outside the lock, so an observer may change its registrations from its callback.
    const std::string name = applicationNotificationName(type);
    for (const auto& callback : callbacks) {
        callback(name);
    }
}

} // namespace brivane::logger
