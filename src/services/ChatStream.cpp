#include "services/ChatStream.h"

namespace brivane::services {

namespace {

// Holds a plain pointer and is used as a named local: GCC 12 may destroy a temporary awaiter of a
// co_await twice, which a shared_ptr member would not survive.
struct StepAwaiter {
    ChatStreamChannel* channel;

    bool await_ready() const { return channel->hasStep(); }
    void await_suspend(std::coroutine_handle<> waiter) const { channel->setWaiter(waiter); }
    void await_resume() const noexcept {}
};

} // namespace

ChatStream::ChatStream(std::shared_ptr<ChatStreamChannel> channel) : channel_(std::move(channel)) {}

ChatStream ChatStream::failed(ChatError error) {
    auto channel = std::make_shared<ChatStreamChannel>();
    channel->fail(std::move(error));
    return ChatStream(std::move(channel));
}

void ChatStream::cancel() {
    channel_->cancel();
}

QCoro::Task<ChatStreamStep> ChatStream::next() {
    // Held in the frame: the channel lives while a read waits, even if the stream is moved.
    std::shared_ptr<ChatStreamChannel> channel = channel_;
    StepAwaiter awaiter{channel.get()};
    co_await awaiter;
    co_return channel->takeStep();
}

} // namespace brivane::services
