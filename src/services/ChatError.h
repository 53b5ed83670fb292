#pragma once

#include <QString>

#include <optional>

namespace brivane::services {

// Why an answer stream ended early. `message` is meant for the log: it never holds the API key.
struct ChatError {
    enum class Kind {
        missingApiKey,  // no key configured: nothing was sent
        network,        // the connection failed or closed
        timeout,        // no bytes for the idle time-out
        httpStatus,     // the service answered with an error status
        serviceError,   // an "error" object inside the stream
        malformedChunk, // a piece that is not a chat-completion chunk
        truncated,      // the stream ended before the answer did
        tooLarge,       // more bytes than one answer may have: the stream was stopped there
        notAStream,     // an answer of another kind (a web page, a whole completion): `message` says which
        cancelled,      // the reader stopped the request
    };

    Kind kind;
    QString message;
    std::optional<int> httpStatus;

    friend bool operator==(const ChatError&, const ChatError&) = default;
};

} // namespace brivane::services
