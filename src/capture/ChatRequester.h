#pragma once

#include "services/ChatMessage.h"
#include "services/ChatStream.h"
#include "services/OpenAIApiClient.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace brivane::services {
class ChatApiKey;
} // namespace brivane::services

namespace brivane::capture {

// Turns an instruction and a JPEG picture into one streaming chat request. Made for one request;
// keeps nothing of it. The returned stream runs on even if the client is dropped first.
class ChatRequester {
  public:
    static constexpr const char* kModel = "gpt-4o";

    // A client over the key that is configured now (keychain item, else OPENAI_API_KEY).
    explicit ChatRequester(const services::ChatApiKey& key);
    explicit ChatRequester(std::unique_ptr<services::OpenAIApiClient> openAI);
    virtual ~ChatRequester();
    ChatRequester(const ChatRequester&) = delete;
    ChatRequester& operator=(const ChatRequester&) = delete;

    // Prints the trace line, builds the messages and starts the request; returns at once.
    virtual services::ChatStream sendMessage(const QString& text, const std::optional<QByteArray>& imageData,
                                             const std::optional<QString>& systemMessage);

    // With a picture: one user message of a text part and an image part ("auto" detail); without:
    // one user message of plain text. A system message, when given, comes second.
    static std::vector<services::ChatMessage> makeMessages(const QString& text,
                                                           const std::optional<QByteArray>& imageData,
                                                           const std::optional<QString>& systemMessage);

    virtual services::ChatStream streamChat(std::vector<services::ChatMessage> messages,
                                            std::optional<int> maxTokens);

  private:
    std::unique_ptr<services::OpenAIApiClient> openAI;
};

} // namespace brivane::capture
