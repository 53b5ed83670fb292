#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace brivane::capture {

// One choice of a streamed chat result: the piece of text it adds and, on the last piece, why the
// answer ended ("stop", "length", ...).
struct AnswerChoice {
    std::optional<QString> text;
    std::optional<QString> finishReason;
};

// One result of the answer stream. Only the first choice is ever shown.
struct AnswerChunk {
    std::vector<AnswerChoice> choices;
};

} // namespace brivane::capture
