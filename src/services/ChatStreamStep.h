#pragma once

#include "services/ChatError.h"
#include "services/ChatStreamResult.h"

#include <optional>

namespace brivane::services {

// What one read of an answer stream gives: a chunk, the error that ended the stream, or (neither)
// its normal end.
struct ChatStreamStep {
    std::optional<ChatStreamResult> result;
    std::optional<ChatError> error;

    bool isEnd() const noexcept { return !result && !error; }
};

} // namespace brivane::services
