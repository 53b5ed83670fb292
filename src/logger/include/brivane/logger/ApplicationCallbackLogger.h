#pragma once

#include "brivane/logger/ApplicationCallbackType.h"
#include "brivane/logger/ApplicationNotificationCenter.h"
#include "brivane/logger/Level.h"
#include "brivane/logger/LogSourceDelegate.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brivane::logger {

// Logs one short line per application event, for example "NSApplication: DidBecomeActive".
//
// At creation it observes all fourteen events, and `callbacks` starts as that full list, so a later
// assignment can also end observations made at creation (instead of stacking a second registration
// on top of them).
class ApplicationCallbackLogger {
  public:
    explicit ApplicationCallbackLogger(
        ApplicationNotificationCenter& center = ApplicationNotificationCenter::shared());
    ~ApplicationCallbackLogger();
    ApplicationCallbackLogger(const ApplicationCallbackLogger&) = delete;
    ApplicationCallbackLogger& operator=(const ApplicationCallbackLogger&) = delete;

    void setDelegate(std::weak_ptr<LogSourceDelegate> delegate);

    std::optional<std::vector<ApplicationCallbackType>> callbacks() const;
    // Stops observing what left the list and starts observing what joined it.
    void setCallbacks(std::optional<std::vector<ApplicationCallbackType>> callbacks);

    Level level() const noexcept { return level_.load(); }
    void setLevel(Level level) noexcept { level_.store(level); }

    void addObservers(const std::vector<ApplicationCallbackType>& types);
    void removeObservers(const std::vector<ApplicationCallbackType>& types);

    // "NSApplicationDidBecomeActiveNotification" is logged as "NSApplication: DidBecomeActive".
    void logNotification(const std::string& notificationName);
    static std::string messageForNotification(const std::string& notificationName);

  private:
    ApplicationNotificationCenter& center_;
    mutable std::mutex mutex_;
    std::weak_ptr<LogSourceDelegate> delegate_;
    std::optional<std::vector<ApplicationCallbackType>> callbacks_;
    std::atomic<Level> level_{Level::debug};
};

} // namespace brivane::logger
