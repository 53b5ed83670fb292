/*
 * Collects everything a chat stream yields: drain awaits next() until a step comes without a
 * result and keeps that step's error as the end, and drainNow blocks on drain through
 * QCoro::waitFor.
 */
#include "support/ChatStreamDrain.h"

namespace brivane::test {

QString ChatStreamOutcome::text() const {
    QString joined;
    for (const auto& result : results) {
        // Only each result's first choice counts, and results without content add nothing.
        if (!result.choices.empty() && result.choices.front().content) {
            joined += *result.choices.front().content;
        }
    }
    return joined;
}

std::optional<QString> ChatStreamOutcome::finishReason() const {
    for (const auto& result : results) {
        for (const auto& choice : result.choices) {
            if (choice.finishReason) {
                return choice.finishReason;
            }
        }
    }
    return std::nullopt;
}

QCoro::Task<ChatStreamOutcome> drain(services::ChatStream& stream) {
    ChatStreamOutcome outcome;
    for (;;) {
        services::ChatStreamStep step = co_await stream.next();
        if (step.result) {
            outcome.results.push_back(std::move(*step.result));
            continue;
        }
        // The first step without a result ends the drain, even when its error is empty.
        outcome.error = std::move(step.error);
        co_return outcome;
    }
}

ChatStreamOutcome drainNow(services::ChatStream& stream) {
    return QCoro::waitFor(drain(stream));
}

} // namespace brivane::test
