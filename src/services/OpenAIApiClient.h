#pragma once

#include "services/ChatQuery.h"
#include "services/ChatStream.h"
#include "services/OpenAIConfiguration.h"

#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace brivane::services {

// A client of the OpenAI chat-completions API, made from an API key. Each client has its own
// connection manager, so clients streaming at the same time share nothing.
class OpenAIApiClient {
  public:
    // An absent or empty key makes every call fail at once without sending anything.
    explicit OpenAIApiClient(std::optional<QString> apiKey,
                             OpenAIConfiguration configuration = OpenAIConfiguration::fromEnvironment());
    virtual ~OpenAIApiClient();
    OpenAIApiClient(const OpenAIApiClient&) = delete;
    OpenAIApiClient& operator=(const OpenAIApiClient&) = delete;

    const OpenAIConfiguration& configuration() const noexcept { return configuration_; }

    // Sends the query as a streaming request to "/chat/completions" and returns the answer stream
    // at once. The request keeps running while the stream exists, also after this client is gone.
    virtual ChatStream chatsStream(ChatQuery query);

  private:
    std::optional<QString> apiKey_;
    OpenAIConfiguration configuration_;
    std::shared_ptr<QNetworkAccessManager> network_;
};

} // namespace brivane::services
