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

        static Step piece(AnswerChunk chunk) { return Step{std::move(chunk), std::nullopt}; }
        static Step failure(QString error) { return Step{std::nullopt, std::move(error)}; }
        static Step end() { return Step{}; }
        bool isEnd() const noexcept { return !chunk && !error; }
    };

    virtual ~AnswerStream() = default;

    // Suspends until the next chunk, the end or a failure. Not called again after an end or a failure.
    virtual QCoro::Task<Step> next() = 0;
};

} // namespace brivane::capture
