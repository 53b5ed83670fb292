#pragma once

#include "capture/AnswerStream.h"
#include "capture/ChatRequester.h"
#include "services/ChatStream.h"

#include <memory>

namespace brivane::capture {

// An answer stream over one chat request; keeps the request's client as long as it lives.
class OpenAIAnswerStream final : public AnswerStream {
  public:
    OpenAIAnswerStream(std::unique_ptr<ChatRequester> client, services::ChatStream stream);

    QCoro::Task<Step> next() override;
    void cancel() override;

  private:
    std::unique_ptr<ChatRequester> client_;
    services::ChatStream stream_;
};

} // namespace brivane::capture
