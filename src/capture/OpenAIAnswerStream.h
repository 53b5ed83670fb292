#pragma once

#include "capture/AnswerStream.h"
#include "capture/OpenAIClient.h"
#include "platform/ChatStream.h"

#include <memory>

namespace brivane::capture {

// An answer stream over one chat request; keeps the request's client as long as it lives.
class OpenAIAnswerStream final : public AnswerStream {
public:
    OpenAIAnswerStream(std::unique_ptr<OpenAIClient> client, platform::ChatStream stream);

    QCoro::Task<Step> next() override;

private:
    std::unique_ptr<OpenAIClient> client_;
    platform::ChatStream stream_;
};

} // namespace brivane::capture
