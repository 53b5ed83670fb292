#pragma once

#include "services/ChatStreamChoice.h"

#include <vector>

namespace brivane::services {

// One chunk of a streamed answer. The list of choices may be empty.
struct ChatStreamResult {
    std::vector<ChatStreamChoice> choices;
    friend bool operator==(const ChatStreamResult&, const ChatStreamResult&) = default;
};

} // namespace brivane::services
