/*
 * Drives one POST of a chat request through Qt's network stack and turns the reply into pushes on
 * a channel. start sends the body and wires the reply's signals. onReadyRead and onFinished count
 * bytes against the limit and pass them to consume, which keeps error bodies, checks the content
 * type once, and parses server-sent events into decoded chunks. A rejected redirect, the size
 * limit, a decode error, the done marker, the idle time-out and the close of the reply all go
 * through end, which signals the channel and releases the reply. The ended_ flag makes every
 * handler return once the job has ended.
 */
#include "services/ChatRequestJob.h"

#include "services/ChatChunkDecoder.h"
#include "services/PrintableText.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <tuple>
#include <variant>

namespace brivane::services {

namespace {
// Enough of an error body to find the service's message; the rest is not kept.
constexpr qsizetype kMaxErrorBodyBytes = 64 * 1024;
} // namespace

// The body and the key are held until start. The timer is single-shot, so one quiet interval fires
// onIdle once, and each start() call begins the interval again.
ChatRequestJob::ChatRequestJob(std::weak_ptr<ChatStreamChannel> channel,
                               std::shared_ptr<QNetworkAccessManager> network, QNetworkRequest request,
                               QByteArray body, std::chrono::milliseconds idleTimeout, QString secret,
                               qint64 maxBytes)
    : channel_(std::move(channel)), network_(std::move(network)), request_(std::move(request)),
      body_(std::move(body)), secret_(std::move(secret)), maxBytes_(maxBytes) {
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(idleTimeout);
    connect(&idleTimer_, &QTimer::timeout, this, &ChatRequestJob::onIdle);
}

// ended_ is set first so that handlers reached during the abort return at once. The reply is
// disconnected before the abort so its signals no longer reach this object.
ChatRequestJob::~ChatRequestJob() {
    ended_ = true;
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        delete reply_.data();
    }
}

// The body is cleared after posting so the job no longer holds it. Redirects wait for
// redirectAllowed from onRedirected. Upload progress also restarts the timer, so a large request
// body still being sent is not taken for silence.
void ChatRequestJob::start() {
    // Each redirect is judged here: the key and the body may only go back to the same origin.
    request_.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                          QNetworkRequest::UserVerifiedRedirectPolicy);
    reply_ = network_->post(request_, body_);
    body_.clear();
    connect(reply_, &QNetworkReply::redirected, this, &ChatRequestJob::onRedirected);
    connect(reply_, &QNetworkReply::readyRead, this, &ChatRequestJob::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &ChatRequestJob::onFinished);
    connect(reply_, &QNetworkReply::uploadProgress, this, [this] {
        if (!ended_) {
            idleTimer_.start();
        }
    });
    idleTimer_.start();
}

std::optional<int> ChatRequestJob::httpStatus() const {
    // Before the response headers arrive, or after end has cleared reply_, the attribute is
    // invalid and nullopt is returned; callers read nullopt as "no answer yet".
    const QVariant status = reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
    if (!status.isValid()) {
        return std::nullopt;
    }
    return status.toInt();
}

void ChatRequestJob::onRedirected(const QUrl& target) {
    if (ended_ || !reply_) {
        return;
    }
    const QUrl from = request_.url();
    const QUrl to = from.resolved(target);
    // Scheme and host are lowered, and a missing port takes the scheme's default. So an https
    // address without a port and the same address with :443 match, while a switch from http to
    // https or to another port does not.
    const auto origin = [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
        return std::tuple(scheme, url.host().toLower(), url.port(defaultPort));
    };
    if (origin(from) == origin(to)) {
        // The redirect counts as activity, and emitting redirectAllowed lets Qt follow it.
        idleTimer_.start();
        emit reply_->redirectAllowed();
        return;
    }
    // Only scheme, host and port are shown, so user info, path and query never reach the message;
    // redacted still removes the key should it appear.
    const QString shown =
        to.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
            .toString();
    end(ChatError{
        ChatError::Kind::network,
        redacted(QStringLiteral("The chat service redirected to another address (%1); the request was not "
                                "sent there.")
                     .arg(shown)),
        httpStatus()});
}

void ChatRequestJob::onReadyRead() {
    if (ended_ || !reply_) {
        return;
    }
    // When the reader drops its stream, the channel goes and the weak pointer expires, so the
    // request stops without failing anyone.
    if (channel_.expired()) {
        end(std::nullopt); // nobody reads this answer any more
        return;
    }
    const QByteArray bytes = reply_->readAll();
    // When the limit is passed, withinLimit has already ended the job, and these bytes are
    // dropped.
    if (withinLimit(bytes.size())) {
        consume(bytes);
    }
}

bool ChatRequestJob::withinLimit(qint64 size) {
    receivedBytes_ += size;
    if (receivedBytes_ <= maxBytes_) {
        return true;
    }
    // Example: 8388608 is a multiple of 1048576 and shows "8 MiB"; 1500000 is not, and shows "1464
    // KiB" by integer division.
    const QString limit = maxBytes_ % (1024 * 1024) == 0
                              ? QStringLiteral("%1 MiB").arg(maxBytes_ / (1024 * 1024))
                              : QStringLiteral("%1 KiB").arg(maxBytes_ / 1024);
    end(ChatError{ChatError::Kind::tooLarge,
                  QStringLiteral("The chat service sent more than %1 for one answer; the answer was stopped.")
                      .arg(limit),
                  httpStatus()});
    return false;
}

void ChatRequestJob::consume(const QByteArray& bytes) {
    if (bytes.isEmpty() || ended_) {
        return;
    }
    // A non-2xx status means the body is an error document, not events. Up to 64 KiB is kept for
    // onFinished to read the service's message from. For example, with 60 KiB already kept, 10 KiB
    // more adds only its first 4 KiB.
    const std::optional<int> status = httpStatus();
    if (status && (*status < 200 || *status > 299)) {
        idleTimer_.start(); // an error answer on its way
        if (errorBody_.size() < kMaxErrorBodyBytes) {
            errorBody_.append(bytes.left(kMaxErrorBodyBytes - errorBody_.size()));
        }
        return;
    }
    // A wrong content type has already ended the job inside isStream, so the body is dropped here.
    if (!isStream()) {
        return;
    }
    const auto events =
        parser_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // end can be called inside this loop, so ended_ is checked before each event and the rest of
    // the batch is discarded after an end.
    for (const auto& event : events) {
        if (ended_) {
            return;
        }
        // The done marker is a normal end even when no finish reason was seen.
        if (ChatChunkDecoder::isDoneMarker(event.data)) {
            end(std::nullopt);
            return;
        }
        auto decoded = ChatChunkDecoder::decode(event.data);
        // The service's error text could echo the key, so it is redacted before the channel sees
        // it.
        if (auto* error = std::get_if<ChatError>(&decoded)) {
            error->message = redacted(error->message);
            end(std::move(*error));
            return;
        }
        auto& result = std::get<ChatStreamResult>(decoded);
        // sawFinishReason_ only ever turns true. A chunk counts as data only if some choice has
        // content or a finish reason, so an empty choices list does not restart the timer.
        bool carriesData = false;
        for (const ChatStreamChoice& choice : result.choices) {
            sawFinishReason_ = sawFinishReason_ || choice.finishReason.has_value();
            carriesData = carriesData || choice.content.has_value() || choice.finishReason.has_value();
        }
        if (carriesData) {
            idleTimer_.start(); // comments, blank lines and empty chunks are no sign of an answer
        }
        // If the reader has gone, the chunk is discarded; the next onReadyRead then ends the job.
        if (auto channel = channel_.lock()) {
            channel->push(std::move(result));
        }
    }
    // The overflow is checked after the events already parsed from this batch have been pushed,
    // and it then ends the job as malformedChunk.
    if (parser_.overflowed()) {
        end(ChatError{ChatError::Kind::malformedChunk,
                      QStringLiteral("The chat service sent an event larger than %1 bytes.")
                          .arg(ServerSentEventParser::kDefaultMaxEventBytes),
                      std::nullopt});
    }
}

bool ChatRequestJob::isStream() {
    // The header is parsed only until a stream is confirmed; after that every call returns true at
    // once.
    if (checkedStream_) {
        return true;
    }
    // The media type without its parameters ("text/event-stream; charset=utf-8" is a stream).
    const QString type = reply_->header(QNetworkRequest::ContentTypeHeader)
                             .toString()
                             .section(QLatin1Char(';'), 0, 0)
                             .trimmed()
                             .toLower();
    if (type == QLatin1String("text/event-stream")) {
        checkedStream_ = true;
        return true;
    }
    // The type is cut to 80 characters to keep the message short, and a missing header is named as
    // such.
    const QString named = type.isEmpty() ? QStringLiteral("no content type") : type.left(80);
    end(ChatError{ChatError::Kind::notAStream,
                  QStringLiteral("The chat service did not answer with a stream (%1).").arg(named),
                  httpStatus()});
    return false;
}

void ChatRequestJob::onFinished() {
    if (ended_ || !reply_) {
        return;
    }
    // Data may still be unread when finished fires; it takes the same limit and consume path as
    // onReadyRead.
    const QByteArray rest = reply_->readAll();
    if (withinLimit(rest.size())) {
        consume(rest);
    }
    // withinLimit or consume may already have ended the job.
    if (ended_) {
        return;
    }
    const std::optional<int> status = httpStatus();
    if (status && (*status < 200 || *status > 299)) {
        // The service's own message from the kept error body is preferred, and the HTTP reason
        // phrase is used when none is found, giving for example "The chat service answered 401:
        // ...".
        QString message = ChatChunkDecoder::serviceErrorMessage(errorBody_);
        if (message.isEmpty()) {
            message = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        }
        end(ChatError{ChatError::Kind::httpStatus,
                      redacted(QStringLiteral("The chat service answered %1: %2").arg(*status).arg(message)),
                      status});
        return;
    }
    // With a status, isStream either confirms the stream or ends the job as notAStream and returns
    // false. Without a status no answer came at all, and the checks below report it.
    if (status && !isStream()) {
        return;
    }
    if (sawFinishReason_) {
        end(std::nullopt); // the answer was complete; only the end marker is missing
        return;
    }
    // A service that hangs up in the middle of a chunked answer is reported by Qt either as a
    // closed connection or, when it notices the hang-up only while reading, as a clean end: both
    // are the same cut-off answer.
    const bool answerStarted = status.has_value();
    // Any error before a status arrived, and any error other than a closed connection after one,
    // is reported as a network failure with Qt's error text.
    if (reply_->error() != QNetworkReply::NoError &&
        !(answerStarted && reply_->error() == QNetworkReply::RemoteHostClosedError)) {
        end(ChatError{
            ChatError::Kind::network,
            redacted(QStringLiteral("The connection to the chat service failed: ") + reply_->errorString()),
            status});
        return;
    }
    end(ChatError{ChatError::Kind::truncated,
                  QStringLiteral("The chat service closed the stream before the answer was complete."),
                  status});
}

void ChatRequestJob::onIdle() {
    if (ended_) {
        return;
    }
    // The service went quiet only after the answer was complete, so this is a normal end.
    if (sawFinishReason_) {
        end(std::nullopt);
        return;
    }
    // Example: an interval of 1500 ms gives 1.5 and the text "1.5 s".
    const auto seconds = std::chrono::duration<double>(idleTimer_.intervalAsDuration()).count();
    end(ChatError{ChatError::Kind::timeout,
                  QStringLiteral("The chat service sent nothing for %1 s.").arg(seconds, 0, 'g', 3),
                  std::nullopt});
}

// Only the first call has an effect; the stopped timer can no longer fire onIdle. When the reader
// has gone, nothing is signalled. The reply is released with deleteLater because end is often
// reached from inside the reply's own readyRead or finished handlers.
void ChatRequestJob::end(std::optional<ChatError> error) {
    if (ended_) {
        return;
    }
    ended_ = true;
    idleTimer_.stop();
    if (auto channel = channel_.lock()) {
        if (error) {
            // Texts from the service are logged and shown: no escape sequence may get through.
            error->message = PrintableText::of(std::move(error->message));
            channel->fail(std::move(*error));
        } else {
            channel->finish();
        }
    }
    if (reply_) {
        QNetworkReply* reply = reply_.data();
        reply_.clear();
        reply->disconnect(this);
        if (reply->isRunning()) {
            reply->abort();
        }
        reply->deleteLater();
    }
}

// Every occurrence of the key becomes "***"; an empty key skips the replace.
QString ChatRequestJob::redacted(QString text) const {
    if (!secret_.isEmpty()) {
        text.replace(secret_, QStringLiteral("***"));
    }
    return text;
}

} // namespace brivane::services
