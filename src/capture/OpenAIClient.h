#pragma once

#include "platform/ChatMessage.h"
#include "platform/ChatStream.h"
#include "platform/OpenAIApiClient.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace brivane::capture {

// Turns an instruction and a JPEG picture into one streaming chat request. Made for one request;
// keeps nothing of it. The returned stream runs on even if the client is dropped first.
class OpenAIClient {
public:
    static constexpr const char* kModel = "gpt-4o";

    // A client over the key that is configured now (keychain item, else OPENAI_API_KEY).
    OpenAIClient();
    explicit OpenAIClient(std::unique_ptr<platform::OpenAIApiClient> openAI);
    virtual ~OpenAIClient();
    OpenAIClient(const OpenAIClient&) = delete;
    OpenAIClient& operator=(const OpenAIClient&) = delete;

    // Prints the trace line, builds the messages and starts the request; returns at once.
    virtual platform::ChatStream sendMessage(const QString& text, const std::optional<QByteArray>& imageData,
                                             const std::optional<QString>& systemMessage);

    // With a picture: one user message of a text part and an image part ("auto" detail); without:
    // one user message of plain text. A system message, when given, comes second.
    static std::vector<platform::ChatMessage> makeMessages(const QString& text, const std::optional<QByteArray>& imageData,
                                                           const std::optional<QString>& systemMessage);

    virtual platform::ChatStream streamChat(std::vector<platform::ChatMessage> messages, std::optional<int> maxTokens);

private:
    std::unique_ptr<platform::OpenAIApiClient> openAI;
};

} // namespace brivane::capture
