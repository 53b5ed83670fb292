#pragma once

#include "capture/AnswerStreamFactory.h"
#include "capture/ChatRequester.h"

#include <functional>
#include <memory>

namespace brivane::capture {

// Opens each answer with a fresh ChatRequester: the instruction, the JPEG picture, no system message.
class OpenAIAnswerStreamFactory final : public AnswerStreamFactory {
  public:
    using ClientMaker = std::function<std::unique_ptr<ChatRequester>()>;

    // By default a client over the key configured at the time of the request.
    explicit OpenAIAnswerStreamFactory(ClientMaker makeClient = {});

    std::unique_ptr<AnswerStream> open(const QString& instruction, const QByteArray& jpeg) override;

  private:
    ClientMaker makeClient_;
};

} // namespace brivane::capture
