/*
 * Checks the key and the service address, then starts one streaming request per call and returns
 * its stream. A problem found before sending comes back as a stream that has already failed, so
 * callers read every error the same way. Each call makes a request job that the channel owns
 * through adopt, which is why the request outlives the client.
 */
#include "services/OpenAIApiClient.h"

#include "services/ChatRequestJob.h"
#include "services/HeaderValue.h"
#include "services/ServiceAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace brivane::services {

OpenAIApiClient::OpenAIApiClient(std::optional<QString> apiKey, OpenAIConfiguration configuration)
    : apiKey_(std::move(apiKey)), configuration_(std::move(configuration)) {
    if (apiKey_) {
        // The key is trimmed once here, so blanks around a pasted key pass the sendable check; a
        // key of only blanks becomes empty and counts as missing.
        apiKey_ = apiKey_->trimmed();
    }
}

OpenAIApiClient::~OpenAIApiClient() = default;

ChatStream OpenAIApiClient::chatsStream(ChatQuery query) {
    if (!apiKey_ || apiKey_->isEmpty()) {
        return ChatStream::failed(
            ChatError{ChatError::Kind::missingApiKey,
                      QStringLiteral("No OpenAI API key is configured: enter one in Settings or "
                                     "set OPENAI_API_KEY."),
                      std::nullopt});
    }
    // Keys with inner blanks or non-ASCII characters are refused before they can reach the
    // Authorization header.
    if (!HeaderValue::isSendable(*apiKey_)) {
        return ChatStream::failed(
            ChatError{ChatError::Kind::missingApiKey,
                      QStringLiteral("The OpenAI API key contains blanks or characters that "
                                     "cannot be sent; enter it again in Settings."),
                      std::nullopt});
    }
    if (configuration_.baseUrl.isEmpty()) {
        return ChatStream::failed(ChatError{ChatError::Kind::network,
                                            QStringLiteral("No chat service address is configured: "
                                                           "BRIVANE_OPENAI_BASE_URL is set but empty."),
                                            std::nullopt});
    }
    const QUrl url = configuration_.chatCompletionsUrl();
    if (const QString problem = ServiceAddress::problem(url, QStringLiteral("The chat service address"));
        !problem.isEmpty()) {
        return ChatStream::failed(ChatError{ChatError::Kind::network, problem, std::nullopt});
    }
    // The manager is created on first use and shared with each job, so it stays alive while any
    // job still holds it.
    if (!network_) {
        network_ = std::make_shared<QNetworkAccessManager>();
    }
    // stream is forced to true whatever the caller set, because the job accepts only event-stream
    // answers.
    query.stream = true;

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "text/event-stream");
    // toLatin1 loses nothing here, since isSendable allowed only ASCII.
    request.setRawHeader("Authorization", "Bearer " + apiKey_->toLatin1());
    // The job keeps its own idle timer; a whole-transfer limit would cut long answers.
    request.setTransferTimeout(0);

    auto channel = std::make_shared<ChatStreamChannel>();
    // The key is passed as the job's secret so that error texts get redacted. The channel takes
    // ownership of the job before start is called.
    auto* job = new ChatRequestJob(channel, network_, std::move(request), query.toJson(),
                                   configuration_.idleTimeout, *apiKey_, configuration_.maxStreamBytes);
    channel->adopt(job);
    job->start();
    return ChatStream(std::move(channel));
}

} // namespace brivane::services
