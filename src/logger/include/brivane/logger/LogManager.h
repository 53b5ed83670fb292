#pragma once

#include "brivane/logger/ApplicationCallbackLogger.h"
#include "brivane/logger/Level.h"
#include "brivane/logger/LogSourceDelegate.h"
#include "brivane/logger/LoggingConcurrencyMode.h"
#include "brivane/logger/MetaInformationLogger.h"
#include "brivane/logger/MetaInformationType.h"
#include "brivane/logger/Sink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brivane::logger {

namespace detail {
class ConcurrentQueue;
class SerialQueue;
} // namespace detail

// The hub: keeps the registered sinks and hands every message to those that accept its level.
//
// Registration is safe while the queue dispatches: the sink list is replaced as a whole under a
// lock and the queue reads a snapshot. `flush()` writes every message submitted before.
//
// At exit the shared hub shuts down instead of being destroyed: it stops accepting lines, writes
// those accepted before, and reports on standard error how many arrived too late. Threads that
// still log during exit find a live hub that drops their lines. Destroying a hub of its own shuts
// it down the same way.
class LogManager final : public LogSourceDelegate, public std::enable_shared_from_this<LogManager> {
    struct Private {};

  public:
    using SinkList = std::vector<std::shared_ptr<Sink>>;

    static inline constexpr const char* kSerialQueueLabel = "com.selvo.loggerSerial";
    static inline constexpr const char* kConcurrentQueueLabel = "com.selvo.loggerConcurrent";

    // The one hub of the process, made on first use.
    static LogManager& shared();
    // A hub of its own, for tests and tools.
    static std::shared_ptr<LogManager>
    create(ApplicationNotificationCenter& center = ApplicationNotificationCenter::shared());

    LogManager(Private, ApplicationNotificationCenter& center);
    ~LogManager() override;

    LoggingConcurrencyMode loggingConcurrencyMode() const noexcept { return mode_.load(); }
    void setLoggingConcurrencyMode(LoggingConcurrencyMode mode) noexcept { mode_.store(mode); }

    SinkList sinks() const;
    // Registers a sink; refuses (and logs the refusal at error level) a second sink of one type.
    bool add(std::shared_ptr<Sink> sink);
    template <class T> std::shared_ptr<T> sink() const;
    template <class T> void removeSink() {
        removeSinksIf([](const Sink& sink) { return dynamic_cast<const T*>(&sink) != nullptr; });
    }
    void removeAllSinks();

    void log(std::string message, Level level) override;
    void logAsync(std::string message, Level level);
    // Queues the deletion of the log files of every registered file sink, behind earlier messages.
    void deleteAllFileLogs();
    // Waits until every message submitted before has reached its sinks and they have flushed.
    void flush();
    // Stops accepting lines and writes those accepted before; later lines are dropped and counted.
    // The count so far is reported once on standard error. Safe to call more than once.
    void shutdown();
    bool isAccepting() const;
    std::uint64_t droppedLineCount() const noexcept { return dropped_.load(); }

    ApplicationCallbackLogger& applicationCallbackLogger() noexcept { return applicationCallbackLogger_; }
    void setApplicationCallbacks(std::optional<std::vector<ApplicationCallbackType>> callbacks, Level level);
    void setApplicationCallbacks(std::optional<std::vector<ApplicationCallbackType>> callbacks);
    void setApplicationCallbackLevel(Level level);

    MetaInformationLogger& metaInformationLogger() noexcept { return metaInformationLogger_; }
    // Logs the named facts about the program and the machine (all of them for an empty list).
    void logMetaInformation(std::vector<MetaInformationType> types, Level level);

  private:
    std::shared_ptr<const SinkList> snapshot() const;
    void removeSinksIf(const std::function<bool(const Sink&)>& matches);
    void logSerially(const std::string& message, Level level);
    void logConcurrently(const std::string& message, Level level);
    void flushSinks();

    std::atomic<LoggingConcurrencyMode> mode_{LoggingConcurrencyMode::asyncSerial};
    std::atomic<std::uint64_t> dropped_{0};
    std::once_flag shutdownOnce_;
    mutable std::mutex sinksMutex_;
    std::shared_ptr<const SinkList> sinks_;
    ApplicationCallbackLogger applicationCallbackLogger_;
    MetaInformationLogger metaInformationLogger_;
    // Declared last: destroyed first, so their remaining work still finds the sinks.
    std::unique_ptr<detail::ConcurrentQueue> concurrentLoggingQueue_;
    std::unique_ptr<detail::SerialQueue> serialLoggingQueue_;
};

template <class T> std::shared_ptr<T> LogManager::sink() const {
    const auto list = snapshot(); // keeps the list alive while walking it
    for (const auto& registered : *list) {
        if (auto typed = std::dynamic_pointer_cast<T>(registered)) {
            return typed;
        }
    }
    return nullptr;
}

} // namespace brivane::logger
