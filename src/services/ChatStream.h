#pragma once

#include "services/ChatError.h"
#include "services/ChatStreamChannel.h"
#include "services/ChatStreamStep.h"

#include <QCoroTask>

#include <memory>

namespace brivane::services {

// The answer of one streaming chat request, read piece by piece with `co_await stream.next()` on
// the thread that started it. Pieces that arrive before they are read are kept. Each stream has
// its own request and buffer; dropping the stream stops its request.
class ChatStream {
  public:
    explicit ChatStream(std::shared_ptr<ChatStreamChannel> channel);

    // A stream that ends at once with the error, without any request.
    static ChatStream failed(ChatError error);

    // The next chunk, the end, or the error that ended the stream. One read at a time.
    QCoro::Task<ChatStreamStep> next();
    // Stops the request now; a read that waits, or the next one, gets a cancelled error.
    void cancel();

  private:
    std::shared_ptr<ChatStreamChannel> channel_;
};

} // namespace brivane::services
