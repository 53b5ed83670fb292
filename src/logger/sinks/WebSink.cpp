/*
 * Turns each message into a LogEntry stamped with the sink's clock and session id, and adds it to
 * every LogBatcher started by configure(). Each batcher passes its finished batches to send, which
 * reaches the client's performer only through a weak pointer to the Sender. Batches or completions
 * that outlive the sink therefore print at most one line.
 */
#include "brivane/logger/sinks/WebSink.h"

#include "detail/LogBatcher.h"
#include "detail/TimerThreadScheduler.h"
#include "detail/Uuid.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace brivane::logger {

namespace {

void printLine(std::FILE* out, const std::string& line) {
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

// Without a scheduler of its own the sink batches on the shared timer thread, rather than failing on
// the first message.
BatchConfiguration withQueue(BatchConfiguration configuration) {
    if (!configuration.queue) {
        configuration.queue = detail::TimerThreadScheduler::shared();
    }
    return configuration;
}

// Parsing and printing the id again stores it in the upper-case 8-4-4-4-12 form, whatever case the
// caller used.
std::string sessionText(std::string_view sessionID) {
    const auto id = detail::Uuid::fromText(sessionID);
    if (!id) {
        throw std::invalid_argument("the web sink's session id is not a UUID");
    }
    return id->text();
}

} // namespace

WebSink::WebSink(std::string_view sessionID, BatchConfiguration batchConfiguration,
                 RequestPerformer requestPerformer, std::shared_ptr<LogClock> clock, std::FILE* out)
    : sessionID_(sessionText(sessionID)), batchConfiguration_(withQueue(std::move(batchConfiguration))),
      clock_(std::move(clock)),
      sender_(std::make_shared<const Sender>(Sender{std::move(requestPerformer), out})) {}

WebSink::WebSink(std::string_view sessionID, RequestPerformer requestPerformer)
    : WebSink(sessionID,
              BatchConfiguration{5, std::chrono::seconds{4}, detail::TimerThreadScheduler::shared()},
              std::move(requestPerformer)) {}

std::string WebSink::newSessionID() {
    return detail::Uuid::random().text();
}

WebSink::~WebSink() {
    // The same mutex guards configure and log, so no batcher is added or fed while the list is
    // being cancelled.
    std::lock_guard lock(mutex_);
    for (const auto& batcher : subscriptions_) {
        batcher->cancel();
    }
}

void WebSink::configure() {
    // The callback holds the Sender only weakly and copies the stream. A batch delivered after the
    // sink is gone can then still print its notice without touching the sink.
    auto batcher = detail::LogBatcher::create(
        batchConfiguration_, [sender = std::weak_ptr<const Sender>(sender_), out = sender_->out](
                                 std::vector<LogEntry> batch) { send(sender, out, std::move(batch)); });
    std::lock_guard lock(mutex_);
    subscriptions_.push_back(std::move(batcher));
}

void WebSink::log(const std::string& message, Level level) {
    // Milliseconds since the clock's epoch, as a double: 1.5 seconds after the epoch gives 1500.0.
    const auto now = clock_->now().time_since_epoch();
    LogEntry entry{level, std::chrono::duration<double, std::milli>(now).count(), message, sessionID_};
    std::lock_guard lock(mutex_);
    for (const auto& batcher : subscriptions_) {
        batcher->add(entry);
    }
}

void WebSink::send(const std::weak_ptr<const Sender>& weakSender, std::FILE* out,
                   std::vector<LogEntry> batch) {
    const auto sender = weakSender.lock();
    if (!sender) {
        printLine(out, "WebLogger is nil while trying to reach it within a closure!");
        return;
    }
    auto done = [weakSender](std::optional<std::string> error) {
        // A sink that has gone no longer hears about its sends.
        const auto alive = weakSender.lock();
        if (error && alive) {
            printLine(alive->out, "[WebLogger] Failing to send logs to a server with error: " + *error + "!");
        }
    };
    // The catch blocks turn a thrown exception into a failure report through the same completion.
    // The exception never reaches the batcher's thread.
    try {
        sender->requestPerformer(batch, done);
    } catch (const std::exception& error) {
        done(std::string(error.what()));
    } catch (...) {
        done(std::string("unknown error"));
    }
}

} // namespace brivane::logger
