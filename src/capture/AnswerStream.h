#pragma once

#include "capture/AnswerChunk.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brivane::capture {

// The answer of one chat request, read piece by piece on the main thread.
class AnswerStream {
  public:
    // What one read gives: a chunk, the failure that ended the stream, or (neither) its normal end.
    struct Step {
        std::optional<AnswerChunk> chunk;
        std::optional<QString> error;
        // With a failure: why it failed, in one or two lines for the user; none when unknown.
        std::optional<QString> reason;
        // With a failure: only that the answer passed its size limit; the text so far stands.
        bool tooLong = false;

        static Step piece(AnswerChunk chunk) { return Step{std::move(chunk), std::nullopt, std::nullopt}; }
        static Step failure(QString error, std::optional<QString> reason = std::nullopt) {
            return Step{std::nullopt, std::move(error), std::move(reason)};
        }
        static Step cutForLength(QString error, std::optional<QString> reason = std::nullopt) {
            return Step{std::nullopt, std::move(error), std::move(reason), true};
        }
        static Step end() { return Step{}; }
        bool isEnd() const noexcept { return !chunk && !error; }
    };

    virtual ~AnswerStream() = default;

    // Suspends until the next chunk, the end or a failure. Not called again after an end or a failure.
    virtual QCoro::Task<Step> next() = 0;
    // Stops the request: a read that waits, or the next one, ends with a failure soon after.
    virtual void cancel() = 0;
};

} // namespace brivane::capture
