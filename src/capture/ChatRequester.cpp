/*
 * Builds one chat request from an instruction, optional picture bytes and an optional system
 * message, then hands it to the owned OpenAIApiClient. sendMessage passes the result of
 * makeMessages to streamChat, which fills a ChatQuery with the fixed model and calls chatsStream.
 * The key constructor delegates to the client constructor with the key's apiKey(). sendMessage and
 * streamChat are virtual, so another implementation can replace the client call.
 */
#include "capture/ChatRequester.h"

#include "services/ChatApiKey.h"
#include "services/ChatQuery.h"

#include <cstdio>

namespace brivane::capture {

using services::ChatContentPart;
using services::ChatMessage;

ChatRequester::ChatRequester(const services::ChatApiKey& key)
    : ChatRequester(std::make_unique<services::OpenAIApiClient>(key.apiKey())) {}

ChatRequester::ChatRequester(std::unique_ptr<services::OpenAIApiClient> openAI) : openAI(std::move(openAI)) {}

ChatRequester::~ChatRequester() = default;

services::ChatStream ChatRequester::sendMessage(const QString& text,
                                                const std::optional<QByteArray>& imageData,
                                                const std::optional<QString>& systemMessage) {
    // Flushed at once, so the trace shows immediately even when standard output is buffered, as it
    // is when piped.
    std::fputs("OpenAIClient/sendMessage(text:imageData:systemMessage:)\n", stdout);
    std::fflush(stdout);
    return streamChat(makeMessages(text, imageData, systemMessage), std::nullopt);
}

std::vector<ChatMessage> ChatRequester::makeMessages(const QString& text,
                                                     const std::optional<QByteArray>& imageData,
                                                     const std::optional<QString>& systemMessage) {
    std::vector<ChatMessage> messages;
    // The text part comes before the image part, and the bytes are used as given: nothing here
    // encodes them.
    if (imageData) {
        messages.emplace_back(
            ChatMessage::Role::user,
            std::vector<ChatContentPart>{ChatContentPart::text(text),
                                         ChatContentPart::image(ChatContentPart::jpegImageAddress(*imageData),
                                                                ChatContentPart::Detail::automatic)});
    } else {
        messages.emplace_back(ChatMessage::Role::user, text);
    }
    // Appended after the user message, so a system message is always the second entry.
    if (systemMessage) {
        messages.emplace_back(ChatMessage::Role::system, *systemMessage);
    }
    return messages;
}

services::ChatStream ChatRequester::streamChat(std::vector<ChatMessage> messages,
                                               std::optional<int> maxTokens) {
    services::ChatQuery query;
    query.messages = std::move(messages);
    query.model = QString::fromLatin1(kModel);
    // sendMessage passes nullopt, so its queries carry no token limit.
    query.maxTokens = maxTokens;
    query.stream = false; // the streaming call turns it on
    return openAI->chatsStream(std::move(query));
}

} // namespace brivane::capture
