#pragma once

#include <QString>

#include <optional>

namespace brivane::services {

// One choice of a streamed chunk: the text it adds and, on the last piece, why the answer ended.
struct ChatStreamChoice {
    std::optional<QString> content;
    std::optional<QString> finishReason;
    friend bool operator==(const ChatStreamChoice&, const ChatStreamChoice&) = default;
};

} // namespace brivane::services
