#pragma once

#include "brivane/logger/BatchConfiguration.h"
#include "brivane/logger/LogClock.h"
#include "brivane/logger/LogEntry.h"
#include "brivane/logger/Sink.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::logger {

namespace detail {
class LogBatcher;
} // namespace detail

// Ships messages in batches through a sending function the client supplies; the library knows no
// server. `LogEntry::encode` gives a batch's JSON.
//
// `configure()` (called by the hub when the sink is added) starts the batching; entries logged
// before are lost. Sends are not limited in number and may overlap. A failed send prints one line
// to standard output and loses its batch; logging goes on. Destroying the sink drops the batch still
// collecting, and the outcome of sends still running is no longer reported.
class WebSink final : public Sink {
  public:
    // Called once when a send ends: nothing on success, the error's text on failure. May be called
    // from any thread.
    using SendCompletion = std::function<void(std::optional<std::string> error)>;
    // Starts sending one batch and returns; it runs on the batch scheduler's thread, so it should
    // not block.
    using RequestPerformer = std::function<void(const std::vector<LogEntry>& batch, SendCompletion done)>;

    // `sessionID` is a UUID in its 8-4-4-4-12 hexadecimal form, in either letter case; any other text
    // throws std::invalid_argument. Entries carry it in upper case.
    WebSink(std::string_view sessionID, BatchConfiguration batchConfiguration,
            RequestPerformer requestPerformer, std::shared_ptr<LogClock> clock = LogClock::system(),
            std::FILE* out = stdout);
    // Batches of at most 5 entries, or 4 seconds, on the library's shared timer thread.
    WebSink(std::string_view sessionID, RequestPerformer requestPerformer);
    ~WebSink() override;

    // A new random (version 4) session id, for a client that has none of its own.
    static std::string newSessionID();

    const std::string& sessionID() const noexcept { return sessionID_; }
    const BatchConfiguration& batchConfiguration() const noexcept { return batchConfiguration_; }

    // Each call starts one more batching pipeline, and every entry then goes out once per pipeline.
    void configure() override;
    void log(const std::string& message, Level level) override;

  private:
    // Held by the sink alone; batches and sends refer to it weakly, so they see when the sink has gone.
    struct Sender {
        RequestPerformer requestPerformer;
        std::FILE* out;
    };
    static void send(const std::weak_ptr<const Sender>& sender, std::FILE* out, std::vector<LogEntry> batch);

    const std::string sessionID_;
    const BatchConfiguration batchConfiguration_;
    const std::shared_ptr<LogClock> clock_;
    const std::shared_ptr<const Sender> sender_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<detail::LogBatcher>> subscriptions_;
};

} // namespace brivane::logger
