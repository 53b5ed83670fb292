#pragma once

#include "brivane/logger/BatchConfiguration.h"
#include "brivane/logger/LogEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace brivane::logger::detail {

// Collects entries into batches by count or time and hands every non-empty batch, entries in order
// of arrival, to its handler on the configured scheduler.
//
// The window starts with a batch's first entry, so an idle batcher keeps no timer running. After
// `cancel()` the entries still collecting are dropped and no further batch is made; a batch that
// was already complete is still delivered.
class LogBatcher : public std::enable_shared_from_this<LogBatcher> {
    struct Private {};

  public:
    using Handler = std::function<void(std::vector<LogEntry> batch)>;

    static std::shared_ptr<LogBatcher> create(BatchConfiguration configuration, Handler handler);
    LogBatcher(Private, BatchConfiguration configuration, Handler handler);
    LogBatcher(const LogBatcher&) = delete;
    LogBatcher& operator=(const LogBatcher&) = delete;

    // Safe from any thread.
    void add(LogEntry entry);
    void cancel();

  private:
    void windowEnded(std::uint64_t batch);
    void deliver(std::vector<LogEntry> batch) const;

    const BatchConfiguration configuration_;
    const Handler handler_;
    std::mutex mutex_;
    std::vector<LogEntry> pending_;
    // Counts the batches begun, so that the timer of a batch already sent by count does nothing.
    std::uint64_t batchNumber_ = 0;
    bool cancelled_ = false;
};

} // namespace brivane::logger::detail
