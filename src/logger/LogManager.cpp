#include "brivane/logger/LogManager.h"

#include "brivane/logger/Log.h"
#include "brivane/logger/sinks/FileSink.h"
#include "detail/ConcurrentQueue.h"
#include "detail/SerialQueue.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace brivane::logger {

LogManager& LogManager::shared() {
    // Kept in a shared pointer so the sources can refer back to the hub weakly. Never destroyed:
    // threads may still log while the process exits, and must find a hub that drops their lines.
    static std::shared_ptr<LogManager>* const hub = [] {
        auto* made = new std::shared_ptr<LogManager>(create());
        std::atexit([] { shared().shutdown(); });
        return made;
    }();
    return **hub;
}

std::shared_ptr<LogManager> LogManager::create(ApplicationNotificationCenter& center) {
    auto hub = std::make_shared<LogManager>(Private{}, center);
    hub->applicationCallbackLogger_.setDelegate(hub);
    hub->metaInformationLogger_.setDelegate(hub);
    return hub;
}

LogManager::LogManager(Private, ApplicationNotificationCenter& center)
    : sinks_(std::make_shared<const SinkList>()), applicationCallbackLogger_(center),
      concurrentLoggingQueue_(std::make_unique<detail::ConcurrentQueue>(
          0U, [this] { flushSinks(); }, kConcurrentQueueLabel)),
      serialLoggingQueue_(
          std::make_unique<detail::SerialQueue>(kSerialQueueLabel, [this] { flushSinks(); })) {}

LogManager::~LogManager() {
    // Everything submitted so far reaches the sinks before they go.
    shutdown();
}

bool LogManager::isAccepting() const {
    return !serialLoggingQueue_->isClosed();
}

void LogManager::shutdown() {
    std::call_once(shutdownOnce_, [this] {
        serialLoggingQueue_->close(); // also waits for what it accepted
        concurrentLoggingQueue_->waitIdle();
        flushSinks(); // both queues are closed or idle: nothing else calls the sinks now
        if (const auto dropped = dropped_.load(); dropped > 0) {
            std::fprintf(stderr, "Logging stopped at exit: %llu log lines that came later were dropped.\n",
                         static_cast<unsigned long long>(dropped));
        }
    });
}

std::shared_ptr<const LogManager::SinkList> LogManager::snapshot() const {
    std::lock_guard lock(sinksMutex_);
    return sinks_;
}

LogManager::SinkList LogManager::sinks() const {
    return *snapshot();
}

bool LogManager::add(std::shared_ptr<Sink> sink) {
    if (!sink) {
        return false;
    }
    const auto isRegistered = [&] {
        return std::any_of(sinks_->begin(), sinks_->end(),
                           [&](const auto& registered) { return typeid(*registered) == typeid(*sink); });
    };
    const auto refuse = [this] {
        log(composeLine("LogManager does not support having multiple logger of the same type, such as two "
                        "instances of FileLogger.",
                        __FILE__, "add(_:)", 78),
            Level::error);
        return false;
    };
    {
        std::lock_guard lock(sinksMutex_);
        if (isRegistered()) {
            return refuse();
        }
    }
    // Outside the lock: a sink's set-up may read the sink list or log through this hub.
    sink->configure();
    {
        std::lock_guard lock(sinksMutex_);
        if (!isRegistered()) {
            auto next = std::make_shared<SinkList>(*sinks_);
            next->push_back(std::move(sink));
            sinks_ = std::move(next);
            return true;
        }
    }
    return refuse(); // another thread registered one of this type meanwhile
}

void LogManager::removeSinksIf(const std::function<bool(const Sink&)>& matches) {
    std::lock_guard lock(sinksMutex_);
    auto next = std::make_shared<SinkList>(*sinks_);
    std::erase_if(*next, [&](const std::shared_ptr<Sink>& sink) { return matches(*sink); });
    sinks_ = std::move(next);
}

void LogManager::removeAllSinks() {
    std::lock_guard lock(sinksMutex_);
    sinks_ = std::make_shared<const SinkList>();
}

void LogManager::log(std::string message, Level level) {
    switch (loggingConcurrencyMode()) {
    case LoggingConcurrencyMode::asyncSerial:
        logAsync(std::move(message), level);
        break;
    case LoggingConcurrencyMode::syncSerial:
        if (!serialLoggingQueue_->sync([&] { logSerially(message, level); })) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
        }
        break;
    case LoggingConcurrencyMode::syncConcurrent:
        if (!serialLoggingQueue_->sync([&] { logConcurrently(message, level); })) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
        }
        break;
    }
}

void LogManager::logAsync(std::string message, Level level) {
    if (!serialLoggingQueue_->async(
            [this, message = std::move(message), level] { logSerially(message, level); })) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
    }
}

void LogManager::logSerially(const std::string& message, Level level) {
    assert(serialLoggingQueue_->isCurrent());
    const auto sinks = snapshot();
    for (const auto& sink : *sinks) {
        if (sink->accepts(level)) {
            sink->log(message, level);
        }
    }
}

void LogManager::logConcurrently(const std::string& message, Level level) {
    assert(serialLoggingQueue_->isCurrent());
    const auto sinks = snapshot();
    for (const auto& sink : *sinks) {
        if (sink->accepts(level)) {
            concurrentLoggingQueue_->async([sink, message, level] { sink->log(message, level); });
        }
    }
}

void LogManager::deleteAllFileLogs() {
    serialLoggingQueue_->async([this] {
        assert(serialLoggingQueue_->isCurrent());
        const auto sinks = snapshot(); // keeps the list alive while walking it
        for (const auto& sink : *sinks) {
            if (auto file = std::dynamic_pointer_cast<FileSink>(sink)) {
                file->deleteAllLogFiles();
            }
        }
    });
}

void LogManager::flushSinks() {
    const auto sinks = snapshot(); // keeps the list alive while walking it
    for (const auto& sink : *sinks) {
        sink->flush();
    }
}

void LogManager::flush() {
    serialLoggingQueue_->sync([] {});
    concurrentLoggingQueue_->waitIdle();
    serialLoggingQueue_->sync([this] { flushSinks(); });
}

void LogManager::setApplicationCallbacks(std::optional<std::vector<ApplicationCallbackType>> callbacks,
                                         Level level) {
    applicationCallbackLogger_.setCallbacks(std::move(callbacks));
    applicationCallbackLogger_.setLevel(level);
}

void LogManager::setApplicationCallbacks(std::optional<std::vector<ApplicationCallbackType>> callbacks) {
    applicationCallbackLogger_.setCallbacks(std::move(callbacks));
}

void LogManager::setApplicationCallbackLevel(Level level) {
    applicationCallbackLogger_.setLevel(level);
}

void LogManager::logMetaInformation(std::vector<MetaInformationType> types, Level level) {
    metaInformationLogger_.logMetaInformation(std::move(types), level);
}

} // namespace brivane::logger
