#pragma once

#include "services/ChatError.h"
#include "services/ChatStreamChannel.h"
#include "services/ServerSentEventParser.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace brivane::services {

// Runs one streaming chat-completions request and feeds its chunks into a channel. The request
// ends the channel exactly once: at "[DONE]", with an error, or when the connection closes (a
// normal end only if a finish reason came first: otherwise the answer was cut off). The idle
// timer restarts on every byte sent and on every event that carries data (content, a finish
// reason, an error), so a long answer that keeps coming is never cut, while a service sending only
// keep-alive comments times out.
class ChatRequestJob final : public QObject {
  public:
    ChatRequestJob(std::weak_ptr<ChatStreamChannel> channel, std::shared_ptr<QNetworkAccessManager> network,
                   QNetworkRequest request, QByteArray body, std::chrono::milliseconds idleTimeout,
                   QString secret, qint64 maxBytes);
    ~ChatRequestJob() override;

    void start();

  private:
    void onRedirected(const QUrl& target);
    void onReadyRead();
    void onFinished();
    void onIdle();
    void consume(const QByteArray& bytes);
    // An answer with a success status that is not an event stream ends the request (false).
    bool isStream();
    // Counts `size` more bytes; past the limit the request ends with an error and false is returned.
    bool withinLimit(qint64 size);
    void end(std::optional<ChatError> error);
    std::optional<int> httpStatus() const;
    QString redacted(QString text) const;

    std::weak_ptr<ChatStreamChannel> channel_;
    std::shared_ptr<QNetworkAccessManager> network_;
    QNetworkRequest request_;
    QByteArray body_;
    QString secret_;
    qint64 maxBytes_;
    qint64 receivedBytes_ = 0;
    QPointer<QNetworkReply> reply_;
    QTimer idleTimer_;
    ServerSentEventParser parser_;
    QByteArray errorBody_;
    bool sawFinishReason_ = false;
    bool checkedStream_ = false;
    bool ended_ = false;
};

} // namespace brivane::services
