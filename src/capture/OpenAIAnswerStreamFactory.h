#pragma once

#include "capture/AnswerStreamFactory.h"
#include "capture/ChatRequester.h"

#include <functional>
#include <memory>

namespace brivane::services {
class ChatApiKey;
} // namespace brivane::services

namespace brivane::capture {

// Opens each answer with a fresh ChatRequester: the instruction, the JPEG picture, no system message.
class OpenAIAnswerStreamFactory final : public AnswerStreamFactory {
  public:
    using ClientMaker = std::function<std::unique_ptr<ChatRequester>()>;

    // A client over the key as it is configured at the time of each request; the key outlives
    // the factory.
    explicit OpenAIAnswerStreamFactory(const services::ChatApiKey& key);
    explicit OpenAIAnswerStreamFactory(ClientMaker makeClient);

    std::unique_ptr<AnswerStream> open(const QString& instruction, const QByteArray& jpeg) override;

  private:
    ClientMaker makeClient_;
};

} // namespace brivane::capture
