#pragma once

#include "services/ChatError.h"
#include "services/ChatStreamResult.h"
#include "services/ChatStreamStep.h"

#include <QObject>

#include <coroutine>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace brivane::services {

// The buffer between one request and its reader. The request pushes chunks and then ends the
// channel once (normally or with an error); the reader takes steps at its own pace. Unread chunks
// are kept without limit. A waiting reader is resumed through the event loop of the thread that
// made the channel, never inside the network code's own call.
class ChatStreamChannel {
  public:
    ChatStreamChannel();
    ~ChatStreamChannel();
    ChatStreamChannel(const ChatStreamChannel&) = delete;
    ChatStreamChannel& operator=(const ChatStreamChannel&) = delete;

    // Producer side. Anything after the end is ignored.
    void push(ChatStreamResult result);
    void finish();
    void fail(ChatError error);
    bool isClosed() const;
    // Keeps the producer alive as long as the channel; it is deleted through the event loop.
    void adopt(QObject* producer);

    // Reader side. After the end every further step repeats the end (or the error).
    bool hasStep() const;
    ChatStreamStep takeStep();
    // The one suspended reader; resumed once a step is there.
    void setWaiter(std::coroutine_handle<> waiter);
    // Stops the request: the producer goes, and the reader gets a cancelled error unless the
    // stream had already ended.
    void cancel();

  private:
    struct DeleteLater {
        void operator()(QObject* object) const;
    };

    void wakeLocked();

    mutable std::mutex mutex_;
    std::deque<ChatStreamResult> pending_;
    std::optional<ChatError> error_;
    bool closed_ = false;
    std::coroutine_handle<> waiter_;
    std::unique_ptr<QObject, DeleteLater> context_;
    std::unique_ptr<QObject, DeleteLater> producer_;
};

} // namespace brivane::services
