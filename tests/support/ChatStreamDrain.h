#pragma once

#include "platform/ChatError.h"
#include "platform/ChatStream.h"
#include "platform/ChatStreamResult.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace brivane::test {

// Everything one answer stream gave until it ended.
struct ChatStreamOutcome {
    std::vector<platform::ChatStreamResult> results;
    std::optional<platform::ChatError> error;

    // The first choice's content of every result, joined.
    QString text() const;
    // The first finish reason seen, if any.
    std::optional<QString> finishReason() const;
};

// Reads the stream to its end with co_await.
QCoro::Task<ChatStreamOutcome> drain(platform::ChatStream& stream);

// Reads the stream to its end, running the event loop meanwhile.
ChatStreamOutcome drainNow(platform::ChatStream& stream);

} // namespace brivane::test
