#pragma once

#include "services/ChatError.h"
#include "services/ChatStreamResult.h"

#include <QByteArray>
#include <QString>

#include <string_view>
#include <variant>

namespace brivane::services {

// Turns the data of one event of a chat-completions stream into a chunk, or into the error it
// carries or the reason it is not a chunk.
class ChatChunkDecoder {
  public:
    // The end marker, "[DONE]".
    static bool isDoneMarker(std::string_view data) noexcept;

    static std::variant<ChatStreamResult, ChatError> decode(std::string_view data);

    // The service's error text from a body like {"error":{"message":...}}; empty when the body has none.
    static QString serviceErrorMessage(const QByteArray& body);
};

} // namespace brivane::services
