/*
 * Builds each answer stream the same way: make a new client, send the instruction with the JPEG
 * and no system message, then hand the client and its stream together to the stream object.
 */
#include "capture/OpenAIAnswerStreamFactory.h"

#include "capture/OpenAIAnswerStream.h"
#include "services/ChatApiKey.h"

namespace brivane::capture {

OpenAIAnswerStreamFactory::OpenAIAnswerStreamFactory(const services::ChatApiKey& key)
    : makeClient_([&key] { return std::make_unique<ChatRequester>(key); }) {}

OpenAIAnswerStreamFactory::OpenAIAnswerStreamFactory(ClientMaker makeClient)
    : makeClient_(std::move(makeClient)) {}

std::unique_ptr<AnswerStream> OpenAIAnswerStreamFactory::open(const QString& instruction,
                                                              const QByteArray& jpeg) {
    std::unique_ptr<ChatRequester> client = makeClient_();
    services::ChatStream stream = client->sendMessage(instruction, jpeg, std::nullopt);
    return std::make_unique<OpenAIAnswerStream>(std::move(client), std::move(stream));
}

} // namespace brivane::capture
