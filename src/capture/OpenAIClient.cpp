/*
 * Wraps an API client to start one chat request. sendMessage prints a trace line to stdout,
 * makeMessages shapes the text, the optional JPEG and the optional system message into chat
 * messages, and streamChat packs them into a query for the fixed model before starting the
 * streaming call. Nothing from a request is stored on the client.
 */
#include "capture/OpenAIClient.h"

#include "platform/ApiKeySource.h"
#include "platform/ChatQuery.h"

#include <cstdio>

namespace brivane::capture {

using platform::ChatContentPart;
using platform::ChatMessage;

OpenAIClient::OpenAIClient()
    : OpenAIClient(std::make_unique<platform::OpenAIApiClient>(platform::ApiKeySource::shared().apiKey())) {}

OpenAIClient::OpenAIClient(std::unique_ptr<platform::OpenAIApiClient> openAI) : openAI(std::move(openAI)) {}

OpenAIClient::~OpenAIClient() = default;

platform::ChatStream OpenAIClient::sendMessage(const QString& text, const std::optional<QByteArray>& imageData,
                                               const std::optional<QString>& systemMessage) {
    std::fputs("OpenAIClient/sendMessage(text:imageData:systemMessage:)\n", stdout);
    // Flushed at once so the line appears immediately even when stdout is fully buffered, as it is
    // when redirected to a file or pipe.
    std::fflush(stdout);
    // No token limit is set on this path.
    return streamChat(makeMessages(text, imageData, systemMessage), std::nullopt);
}

std::vector<ChatMessage> OpenAIClient::makeMessages(const QString& text, const std::optional<QByteArray>& imageData,
                                                    const std::optional<QString>& systemMessage) {
    std::vector<ChatMessage> messages;
    // The JPEG bytes become an image address in the second part of the same user message, after
    // the instruction text.
    if (imageData) {
        messages.emplace_back(ChatMessage::Role::user,
                              std::vector<ChatContentPart>{
                                  ChatContentPart::text(text),
                                  ChatContentPart::image(ChatContentPart::jpegImageAddress(*imageData),
                                                         ChatContentPart::Detail::automatic)});
    } else {
        messages.emplace_back(ChatMessage::Role::user, text);
    }
    if (systemMessage) {
        messages.emplace_back(ChatMessage::Role::system, *systemMessage);
    }
    return messages;
}

platform::ChatStream OpenAIClient::streamChat(std::vector<ChatMessage> messages, std::optional<int> maxTokens) {
    platform::ChatQuery query;
    query.messages = std::move(messages);
    query.model = QString::fromLatin1(kModel);
    query.maxTokens = maxTokens;
    query.stream = false;  // the streaming call turns it on
    return openAI->chatsStream(std::move(query));
}

} // namespace brivane::capture
