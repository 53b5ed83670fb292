/*
 * Thread-safe hand-off between a producer job and a single coroutine reader, with every member
 * taking mutex_. The producer pushes chunks, then calls finish or fail, which close the channel
 * once and keep the error. The reader checks hasStep, registers with setWaiter when nothing is
 * there, and takeStep returns queued chunks before it reports the end. wakeLocked posts the resume
 * of the one waiter to the event loop of context_'s thread.
 */
#include "services/ChatStreamChannel.h"

#include <QMetaObject>

namespace brivane::services {

void ChatStreamChannel::DeleteLater::operator()(QObject* object) const {
    if (object != nullptr) {
        object->deleteLater();
    }
}

// context_ is a plain QObject created on the constructing thread, so queued calls aimed at it run
// in that thread's event loop.
ChatStreamChannel::ChatStreamChannel() : context_(new QObject) {}

ChatStreamChannel::~ChatStreamChannel() = default;

void ChatStreamChannel::push(ChatStreamResult result) {
    std::lock_guard lock(mutex_);
    // Chunks that arrive after the end are dropped.
    if (closed_) {
        return;
    }
    pending_.push_back(std::move(result));
    wakeLocked();
}

void ChatStreamChannel::finish() {
    std::lock_guard lock(mutex_);
    if (closed_) {
        return;
    }
    closed_ = true;
    wakeLocked();
}

void ChatStreamChannel::fail(ChatError error) {
    std::lock_guard lock(mutex_);
    if (closed_) {
        return;
    }
    closed_ = true;
    error_ = std::move(error);
    wakeLocked();
}

bool ChatStreamChannel::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void ChatStreamChannel::adopt(QObject* producer) {
    producer_.reset(producer);
}

bool ChatStreamChannel::hasStep() const {
    std::lock_guard lock(mutex_);
    return !pending_.empty() || closed_;
}

ChatStreamStep ChatStreamChannel::takeStep() {
    std::lock_guard lock(mutex_);
    // Queued chunks come first, so an error that follows data is seen only once all the data has
    // been read. After that, each further call returns the same error, or the bare end.
    if (!pending_.empty()) {
        ChatStreamStep step{std::move(pending_.front()), std::nullopt};
        pending_.pop_front();
        return step;
    }
    return ChatStreamStep{std::nullopt, error_};
}

void ChatStreamChannel::setWaiter(std::coroutine_handle<> waiter) {
    std::lock_guard lock(mutex_);
    waiter_ = waiter;
    if (!pending_.empty() || closed_) {
        wakeLocked(); // something arrived between the check and the suspension
    }
}

void ChatStreamChannel::cancel() {
    // fail does nothing if the channel was already closed, so an earlier end or error stays what
    // the reader sees; the producer is dropped either way.
    fail(ChatError{ChatError::Kind::cancelled, QStringLiteral("The request was stopped."), std::nullopt});
    // Its deletion aborts the network request.
    producer_.reset();
}

void ChatStreamChannel::wakeLocked() {
    if (!waiter_) {
        return;
    }
    // Clearing waiter_ means a second wake before the posted resume runs finds no waiter, so the
    // coroutine is resumed only once.
    const std::coroutine_handle<> waiter = std::exchange(waiter_, nullptr);
    // The reader holds the channel while it waits, so the context outlives this call.
    QMetaObject::invokeMethod(
        context_.get(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

} // namespace brivane::services
