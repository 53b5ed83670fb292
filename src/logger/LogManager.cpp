#include "brivane/logger/LogManager.h"

#include "brivane/logger/LinePrefix.h"
#include "brivane/logger/Log.h"
#include "brivane/logger/sinks/FileSink.h"
#include "detail/ConcurrentQueue.h"
#include "detail/DroppedLines.h"
#include "detail/SerialQueue.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace brivane::logger {

namespace {

// What a queued line costs beyond its text: the task that carries it and the queue's slot.
constexpr std::size_t kLineOverhead = 128;

std::size_t lineCost(const std::string& message) {
    return message.size() + kLineOverhead;
}

// The shared hub once it is made, for the report at the very end of the process.
std::atomic<LogManager*> madeSharedHub{nullptr};

// Runs after every exit handler and static destructor of the program (as an ELF destructor it comes
// after them), so lines that threads and late destructors logged after the hub shut down are
// reported as well.
__attribute__((destructor)) void reportLinesDroppedLast() {
    if (LogManager* hub = madeSharedHub.load()) {
        hub->shutdown();
    }
}

} // namespace

LogManager& LogManager::shared() {
    // Kept in a shared pointer so the sources can refer back to the hub weakly. Never destroyed:
    // threads may still log while the process exits, and must find a hub that drops their lines.
    static std::shared_ptr<LogManager>* const hub = [] {
        auto* made = new std::shared_ptr<LogManager>(create());
        madeSharedHub.store(made->get());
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

// A flood is over when the queue that drops its lines has caught up: the serial queue in the serial
// modes, the pool in the concurrent one (where the serial queue runs dry after every line).
LogManager::LogManager(Private, ApplicationNotificationCenter& center)
    : sinks_(std::make_shared<const Registry>()), applicationCallbackLogger_(center),
      backlogDrops_(std::make_unique<detail::DroppedLines>()),
      concurrentLoggingQueue_(std::make_unique<detail::ConcurrentQueue>(
          0U,
          [this] {
              if (backlogDrops_->any()) {
                  serialLoggingQueue_->async([this] { reportBacklogDrops(); });
              }
              flushSinks();
          },
          kConcurrentQueueLabel, kBacklogBytes)),
      serialLoggingQueue_(std::make_unique<detail::SerialQueue>(
          kSerialQueueLabel,
          [this] {
              if (concurrentLoggingQueue_->isIdle()) {
                  reportBacklogDrops();
              }
              flushSinks();
          },
          kBacklogBytes)) {}

LogManager::~LogManager() {
    // Everything submitted so far reaches the sinks before they go.
    shutdown();
}

bool LogManager::isAccepting() const {
    return !serialLoggingQueue_->isClosed();
}

void LogManager::shutdown() {
    std::lock_guard lock(exitMutex_);
    if (!closed_) {
        closed_ = true;
        const auto serial = serialLoggingQueue_->close(kExitDrain);
        const auto pooled = concurrentLoggingQueue_->drain(kExitDrain);
        queuesIdle_ = serial.idle && pooled.idle;
        const auto discarded = serial.discarded + pooled.discarded;
        dropped_.fetch_add(discarded);
        droppedAtExit_.fetch_add(discarded);
        // Lines dropped in a flood the writer never caught up with are reported here instead.
        if (const auto flood = backlogDrops_->take()) {
            droppedAtExit_.fetch_add(flood->count);
        }
        const auto list = snapshot();
        for (const auto& entry : *list) {
            entry.drops->take();
        }
        if (queuesIdle_) {
            flushSinks(); // both queues are closed and idle: nothing else calls the sinks now
            // Lines a sink lost and never got to record (writing never worked again).
            for (const auto& entry : *list) {
                droppedAtExit_.fetch_add(entry.sink->takeUnrecordedLostLines());
            }
        }
    }
    if (const auto count = droppedAtExit_.exchange(0); count > 0) {
        reportExitDrops(count, queuesIdle_);
    }
}

void LogManager::reportExitDrops(std::uint64_t count, bool queuesIdle) {
    const std::string text = "Logging stopped at exit: " + std::to_string(count) +
                             (exitReported_ ? " more" : "") + " log lines were dropped.";
    exitReported_ = true;
    if (queuesIdle) {
        const auto line = composeLineForName(text, __FILE__, "shutdown", __LINE__);
        const auto list = snapshot();
        for (const auto& entry : *list) {
            if (entry.sink->accepts(Level::error)) {
                entry.sink->log(line, Level::error);
            }
            entry.sink->flush();
        }
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

void LogManager::noteBacklogDrop(Level level) {
    const auto at = std::chrono::system_clock::now();
    // The sinks' counts first: a report that finds the flood's count finds theirs too.
    const auto list = snapshot();
    for (const auto& entry : *list) {
        if (entry.sink->accepts(level)) {
            entry.drops->note(at);
        }
    }
    dropped_.fetch_add(1, std::memory_order_relaxed);
    backlogDrops_->note(at);
}

void LogManager::noteExitDrop() {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    droppedAtExit_.fetch_add(1, std::memory_order_relaxed);
}

void LogManager::reportBacklogDrops() {
    assert(serialLoggingQueue_->isCurrent());
    if (!backlogDrops_->take()) {
        return;
    }
    // Each sink hears of its own losses: one that is slower, or takes more levels, lost more.
    const auto list = snapshot();
    for (const auto& entry : *list) {
        const auto drops = entry.drops->take();
        if (!drops || !entry.sink->accepts(Level::error)) {
            continue;
        }
        const std::string text = std::to_string(drops->count) + " log lines were dropped between " +
                                 formatLocalDateTime(drops->first) + " and " +
                                 formatLocalDateTime(drops->last) +
                                 ": they came faster than they could be written.";
        dispatchToSink(entry.sink, composeLineForName(text, __FILE__, "log", __LINE__), Level::error);
    }
}

std::shared_ptr<const LogManager::Registry> LogManager::snapshot() const {
    std::lock_guard lock(sinksMutex_);
    return sinks_;
}

LogManager::SinkList LogManager::sinks() const {
    const auto list = snapshot();
    SinkList result;
    result.reserve(list->size());
    for (const auto& entry : *list) {
        result.push_back(entry.sink);
    }
    return result;
}

bool LogManager::add(std::shared_ptr<Sink> sink) {
    if (!sink) {
        return false;
    }
    const std::type_index type(typeid(*sink));
    bool taken = false;
    {
        std::lock_guard lock(sinksMutex_);
        taken = std::any_of(sinks_->begin(), sinks_->end(),
                            [&](const auto& registered) { return typeid(*registered.sink) == type; }) ||
                std::find(configuring_.begin(), configuring_.end(), type) != configuring_.end();
        if (!taken) {
            configuring_.push_back(type); // a second sink of this type is refused while this one sets up
        }
    }
    if (taken) {
        // Outside the lock: in the synchronous modes the refusal waits for the queue, which reads
        // the sink list.
        log(composeLine("LogManager does not support having multiple logger of the same type, such as two "
                        "instances of FileLogger.",
                        __FILE__, "add(_:)", 78),
            Level::error);
        return false;
    }
    const auto settle = [&](bool registered) {
        std::lock_guard lock(sinksMutex_);
        std::erase(configuring_, type);
        if (registered) {
            auto next = std::make_shared<Registry>(*sinks_);
            next->push_back({std::move(sink), std::make_shared<detail::DroppedLines>()});
            sinks_ = std::move(next);
        }
    };
    // Outside the lock: a sink's set-up may read the sink list or log through this hub.
    try {
        sink->configure();
    } catch (...) {
        settle(false);
        throw;
    }
    settle(true);
    return true;
}

void LogManager::removeSinksIf(const std::function<bool(const Sink&)>& matches) {
    std::lock_guard lock(sinksMutex_);
    auto next = std::make_shared<Registry>(*sinks_);
    std::erase_if(*next, [&](const Registered& entry) { return matches(*entry.sink); });
    sinks_ = std::move(next);
}

void LogManager::removeAllSinks() {
    std::lock_guard lock(sinksMutex_);
    sinks_ = std::make_shared<const Registry>();
}

void LogManager::log(std::string message, Level level) {
    switch (loggingConcurrencyMode()) {
    case LoggingConcurrencyMode::asyncSerial:
        logAsync(std::move(message), level);
        break;
    case LoggingConcurrencyMode::syncSerial:
        if (!serialLoggingQueue_->sync([&] { logSerially(message, level); })) {
            noteExitDrop();
        }
        break;
    case LoggingConcurrencyMode::syncConcurrent:
        if (!serialLoggingQueue_->sync([&] { logConcurrently(message, level); })) {
            noteExitDrop();
        }
        break;
    }
}

void LogManager::logAsync(std::string message, Level level) {
    const std::size_t cost = lineCost(message);
    switch (serialLoggingQueue_->offerLine(
        [this, message = std::move(message), level] { logSerially(message, level); }, cost)) {
    case detail::SerialQueue::Offer::taken:
        break;
    case detail::SerialQueue::Offer::full:
        noteBacklogDrop(level);
        break;
    case detail::SerialQueue::Offer::closed:
        noteExitDrop();
        break;
    }
}

void LogManager::logSerially(const std::string& message, Level level) {
    assert(serialLoggingQueue_->isCurrent());
    const auto list = snapshot();
    for (const auto& entry : *list) {
        if (entry.sink->accepts(level)) {
            entry.sink->log(message, level);
        }
    }
}

void LogManager::logConcurrently(const std::string& message, Level level) {
    assert(serialLoggingQueue_->isCurrent());
    const auto list = snapshot();
    std::optional<TimePoint> dropped;
    for (const auto& entry : *list) {
        if (entry.sink->accepts(level) &&
            !concurrentLoggingQueue_->offerLine(
                [sink = entry.sink, message, level] { sink->log(message, level); }, lineCost(message))) {
            dropped = dropped.value_or(std::chrono::system_clock::now());
            entry.drops->note(*dropped); // this sink lost the line; another may have it
        }
    }
    if (dropped) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        backlogDrops_->note(*dropped);
    }
}

void LogManager::dispatchToSink(const std::shared_ptr<Sink>& sink, const std::string& message, Level level) {
    if (loggingConcurrencyMode() == LoggingConcurrencyMode::syncConcurrent) {
        concurrentLoggingQueue_->async([sink, message, level] { sink->log(message, level); });
    } else {
        sink->log(message, level);
    }
}

void LogManager::deleteAllFileLogs() {
    serialLoggingQueue_->async([this] {
        assert(serialLoggingQueue_->isCurrent());
        const auto list = snapshot(); // keeps the list alive while walking it
        for (const auto& entry : *list) {
            if (auto file = std::dynamic_pointer_cast<FileSink>(entry.sink)) {
                file->deleteAllLogFiles();
            }
        }
    });
}

void LogManager::flushSinks() {
    const auto list = snapshot(); // keeps the list alive while walking it
    for (const auto& entry : *list) {
        entry.sink->flush();
        // What the sink could not keep (a full disk) counts as dropped, as soon as it knows.
        dropped_.fetch_add(entry.sink->takeLostLineCount(), std::memory_order_relaxed);
    }
}

void LogManager::flush() {
    serialLoggingQueue_->sync([] {});
    concurrentLoggingQueue_->waitIdle();
    serialLoggingQueue_->sync([this] { reportBacklogDrops(); });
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
