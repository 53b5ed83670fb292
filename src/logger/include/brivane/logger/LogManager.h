#pragma once

#include "brivane/logger/ApplicationCallbackLogger.h"
#include "brivane/logger/Level.h"
#include "brivane/logger/LogSourceDelegate.h"
#include "brivane/logger/LoggingConcurrencyMode.h"
#include "brivane/logger/MetaInformationLogger.h"
#include "brivane/logger/MetaInformationType.h"
#include "brivane/logger/Sink.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace brivane::logger {

namespace detail {
class ConcurrentQueue;
class DroppedLines;
class SerialQueue;
} // namespace detail

// The hub: keeps the registered sinks and hands every message to those that accept its level.
//
// Registration is safe while the queue dispatches: the sink list is replaced as a whole under a
// lock and the queue reads a snapshot. `flush()` writes every message submitted before.
//
// Callers never wait in the asynchronous mode, and a flood cannot take the process's memory: the
// lines waiting for the writer are bounded (kBacklogBytes); past the bound new lines are dropped and
// counted, and once the writer has caught up each sink that lost lines gets one error record saying
// how many of its lines were dropped and when. Lines a sink took but could not keep (a full disk)
// count as dropped too.
//
// At exit the shared hub shuts down instead of being destroyed: it stops accepting lines and writes
// those accepted before for at most kExitDrain, then counts the rest as dropped. The count of lines
// dropped at exit is the last record of the sinks and goes to standard error; lines refused after
// that report are reported once more at the very end of the process. Threads that still log during
// exit find a live hub that drops their lines. Destroying a hub of its own shuts it down the same way.
class LogManager final : public LogSourceDelegate, public std::enable_shared_from_this<LogManager> {
    struct Private {};

  public:
    using SinkList = std::vector<std::shared_ptr<Sink>>;

    static inline constexpr const char* kSerialQueueLabel = "com.selvo.loggerSerial";
    static inline constexpr const char* kConcurrentQueueLabel = "com.selvo.loggerConcurrent";
    // What the lines waiting for the writer may hold: their text and a share for the bookkeeping.
    static inline constexpr std::size_t kBacklogBytes = 16 * 1024 * 1024;
    static inline constexpr std::chrono::milliseconds kExitDrain{500};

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
    // Stops accepting lines and writes those accepted before (for at most kExitDrain); the others
    // and later lines are dropped and counted. The count is written to the sinks as an error record
    // and to standard error. Safe to call more than once: each later call reports the lines dropped
    // since the call before.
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
    // A registered sink and the lines it lost in the flood not yet reported.
    struct Registered {
        std::shared_ptr<Sink> sink;
        std::shared_ptr<detail::DroppedLines> drops;
    };
    using Registry = std::vector<Registered>;

    std::shared_ptr<const Registry> snapshot() const;
    void removeSinksIf(const std::function<bool(const Sink&)>& matches);
    void logSerially(const std::string& message, Level level);
    void logConcurrently(const std::string& message, Level level);
    void flushSinks();
    // A line refused at the backlog's bound: lost to every sink that takes its level.
    void noteBacklogDrop(Level level);
    void noteExitDrop();
    // On the serial queue: to each sink that lost lines since its last report, the record of how many.
    void reportBacklogDrops();
    // On the serial queue: one line to one sink, the way the current mode hands lines over.
    void dispatchToSink(const std::shared_ptr<Sink>& sink, const std::string& message, Level level);
    // Writes the record of the lines dropped at exit to the sinks and to standard error.
    void reportExitDrops(std::uint64_t count, bool queuesIdle);

    std::atomic<LoggingConcurrencyMode> mode_{LoggingConcurrencyMode::asyncSerial};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> droppedAtExit_{0};
    std::mutex exitMutex_;
    bool closed_ = false;
    bool queuesIdle_ = true;
    bool exitReported_ = false;
    mutable std::mutex sinksMutex_;
    std::shared_ptr<const Registry> sinks_;
    // Types whose sink is being configured: a second one is refused meanwhile.
    std::vector<std::type_index> configuring_;
    ApplicationCallbackLogger applicationCallbackLogger_;
    MetaInformationLogger metaInformationLogger_;
    // The lines dropped in the flood not yet reported, counted once whatever the sinks lost of them.
    std::unique_ptr<detail::DroppedLines> backlogDrops_;
    // Declared last: destroyed first, so their remaining work still finds the sinks.
    std::unique_ptr<detail::ConcurrentQueue> concurrentLoggingQueue_;
    std::unique_ptr<detail::SerialQueue> serialLoggingQueue_;
};

template <class T> std::shared_ptr<T> LogManager::sink() const {
    const auto list = snapshot(); // keeps the list alive while walking it
    for (const auto& registered : *list) {
        if (auto typed = std::dynamic_pointer_cast<T>(registered.sink)) {
            return typed;
        }
    }
    return nullptr;
}

} // namespace brivane::logger
