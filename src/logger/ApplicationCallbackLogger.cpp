/*
 * Logs application lifecycle notifications to a delegate. On construction it observes every
 * callback type through the given ApplicationNotificationCenter. setCallbacks compares the old and
 * new lists, so only types that were removed are unregistered and only new ones are registered.
 * The destructor drops all of this object's registrations. Each notification name is turned into a
 * message and passed, with the logger's level, to the delegate while it is still alive; the mutex
 * guards both the delegate and the list.
 */
#include "brivane/logger/ApplicationCallbackLogger.h"

#include <algorithm>
#include <utility>

namespace brivane::logger {

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that contains the pattern, as
    // "NSApplication: " does, is not matched again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool contains(const std::vector<ApplicationCallbackType>& list, ApplicationCallbackType type) {
    return std::find(list.begin(), list.end(), type) != list.end();
}

} // namespace

ApplicationCallbackLogger::ApplicationCallbackLogger(ApplicationNotificationCenter& center)
    : center_(center), callbacks_(std::vector<ApplicationCallbackType>(kAllApplicationCallbackTypes.begin(),
                                                                       kAllApplicationCallbackTypes.end())) {
    addObservers(*callbacks_);
}

ApplicationCallbackLogger::~ApplicationCallbackLogger() {
    center_.removeObserver(this);
}

void ApplicationCallbackLogger::setDelegate(std::weak_ptr<LogSourceDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::optional<std::vector<ApplicationCallbackType>> ApplicationCallbackLogger::callbacks() const {
    std::lock_guard lock(mutex_);
    return callbacks_;
}

// An empty optional means no callbacks. For example, old {a, b} and new {b, c} drops a and adds c,
// while b keeps its existing registration.
void ApplicationCallbackLogger::setCallbacks(std::optional<std::vector<ApplicationCallbackType>> callbacks) {
    std::optional<std::vector<ApplicationCallbackType>> old;
    {
        std::lock_guard lock(mutex_);
        old = std::exchange(callbacks_, callbacks);
    }
    std::vector<ApplicationCallbackType> dropped;
    if (old) {
        for (auto type : *old) {
            if (!callbacks || !contains(*callbacks, type)) {
                dropped.push_back(type);
            }
        }
    }
    std::vector<ApplicationCallbackType> added;
    if (callbacks) {
        for (auto type : *callbacks) {
            if (!old || !contains(*old, type)) {
                added.push_back(type);
            }
        }
    }
    removeObservers(dropped);
    addObservers(added);
}

void ApplicationCallbackLogger::addObservers(const std::vector<ApplicationCallbackType>& types) {
    for (auto type : types) {
        // Every registration is keyed by this, which removeObservers and the destructor match on.
        center_.addObserver(this, type, [this](const std::string& name) { logNotification(name); });
    }
}

void ApplicationCallbackLogger::removeObservers(const std::vector<ApplicationCallbackType>& types) {
    for (auto type : types) {
        center_.removeObservers(this, type);
    }
}

// For example, NSApplicationDidHideNotification becomes NSApplication: DidHide.
std::string ApplicationCallbackLogger::messageForNotification(const std::string& notificationName) {
    std::string message = notificationName;
    replaceAll(message, "NSApplication", "NSApplication: ");
    replaceAll(message, "Notification", "");
    return message;
}

void ApplicationCallbackLogger::logNotification(const std::string& notificationName) {
    std::shared_ptr<LogSourceDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        // The delegate is promoted to a shared_ptr under the mutex and then called outside it.
        delegate = delegate_.lock();
    }
    if (delegate) {
        delegate->log(messageForNotification(notificationName), level());
    }
}

} // namespace brivane::logger
