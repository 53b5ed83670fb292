#pragma once

#include "services/ChatError.h"
#include "services/ChatStream.h"
#include "services/ChatStreamResult.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace brivane::test {

// Everything one answer stream gave until it ended.
struct ChatStreamOutcome {
    std::vector<services::ChatStreamResult> results;
    std::optional<services::ChatError> error;

    // The first choice's content of every result, joined.
    QString text() const;
    // The first finish reason seen, if any.
    std::optional<QString> finishReason() const;
};

// Reads the stream to its end with co_await.
QCoro::Task<ChatStreamOutcome> drain(services::ChatStream& stream);

// Reads the stream to its end, running the event loop meanwhile.
ChatStreamOutcome drainNow(services::ChatStream& stream);

} // namespace brivane::test
