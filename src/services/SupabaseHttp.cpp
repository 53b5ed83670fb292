#include "services/SupabaseHttp.h"

#include "services/HeaderValue.h"
#include "services/PrintableText.h"
#include "services/SupabaseError.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadStorage>
#include <QVariant>

#include <chrono>
#include <memory>
#include <optional>

namespace brivane::services {

namespace {

// One network manager per thread: a manager may only be used on the thread that made it.
QNetworkAccessManager& networkManager() {
    static QThreadStorage<QNetworkAccessManager*> managers;
    if (!managers.hasLocalData()) {
        managers.setLocalData(new QNetworkAccessManager());
    }
    return *managers.localData();
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// The connection failed (also after an answer's headers had come), as opposed to an HTTP answer
// that Qt reports as an error too.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return (code > 0 && code < 200) || error == QNetworkReply::ProtocolFailure;
}

// The body length the answer's headers announce, if they do and a body belongs to its status.
// (Qt drops the header when it unpacks a compressed body itself.)
std::optional<qint64> announcedLength(const QNetworkReply& reply, int status) {
    const QVariant header = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!header.isValid() || status == 204 || status == 304) {
        return std::nullopt;
    }
    return header.toLongLong();
}

QString textOf(const QJsonValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toInteger());
    }
    return {};
}

} // namespace

std::optional<QJsonObject> SupabaseHttp::Response::jsonObject() const {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

SupabaseHttp::SupabaseHttp(SupabaseConfig config) : config_(std::move(config)) {}

QNetworkRequest SupabaseHttp::request(const QUrl& url, const QString& bearer) const {
    // A line break in a header value would become a header (or a request) of its own.
    if (!config_.keyProblem().isEmpty()) {
        throw SupabaseError(SupabaseError::Kind::NotConfigured, config_.keyProblem());
    }
    if (!bearer.isEmpty() && !HeaderValue::isSendable(bearer)) {
        throw SupabaseError(
            SupabaseError::Kind::InvalidRequest,
            QStringLiteral("The kept session's access token contains characters that cannot be "
                           "sent in a request header; nothing was sent. Sign out and sign in again."));
    }
    QNetworkRequest request(url);
    request.setRawHeader("apikey", config_.anonKey.toUtf8());
    if (!bearer.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    }
    request.setTransferTimeout(static_cast<int>(config_.timeout.count()));
    // Tokens must never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

QCoro::Task<SupabaseHttp::Response> SupabaseHttp::post(QNetworkRequest request, QByteArray body) {
    co_return co_await send(std::move(request), "POST", std::move(body));
}

QCoro::Task<SupabaseHttp::Response> SupabaseHttp::get(QNetworkRequest request) {
    co_return co_await send(std::move(request), "GET", {});
}

QCoro::Task<SupabaseHttp::Response> SupabaseHttp::send(QNetworkRequest request, QByteArray verb,
                                                       QByteArray body) {
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        networkManager().sendCustomRequest(request, verb, body));
    // An answer is never read past the limit: a hostile or broken server could fill the memory.
    bool tooLarge = false;
    QNetworkReply* const raw = reply.get();
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                     [raw, &tooLarge](qint64 received, qint64 total) {
                         if (!tooLarge && (received > kMaxResponseBytes || total > kMaxResponseBytes)) {
                             tooLarge = true;
                             raw->abort();
                         }
                     });
    co_await reply.get();
    QObject::disconnect(raw, &QNetworkReply::downloadProgress, raw, nullptr);
    if (tooLarge) {
        throw SupabaseError(
            SupabaseError::Kind::InvalidResponse,
            QStringLiteral("The hosted backend at %1 sent an answer larger than %2 MiB; it was not read.")
                .arg(request.url().host())
                .arg(kMaxResponseBytes / (1024 * 1024)));
    }

    Response response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->isOpen() ? reply->readAll() : QByteArray(); // closed once aborted
    const QString host = request.url().host();
    const QNetworkReply::NetworkError error = reply->error();
    // Only same-origin redirects are followed (a token must not reach another host); any other
    // ends here, whatever its status says.
    if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError ||
        (response.status >= 300 && response.status <= 399)) {
        throw SupabaseError(
            SupabaseError::Kind::Network,
            QStringLiteral("The hosted backend at %1 redirected to another address; not followed.")
                .arg(host));
    }
    // Qt 6.4 at times takes a connection closed in the middle of the body for the end of the
    // answer: no error, and the body is what came. An announced length shows that cut; a chunked
    // answer announces none, and its readers take only a whole JSON object, which a cut before its
    // last byte never is.
    const std::optional<qint64> announced = announcedLength(*reply, response.status);
    const bool cutShort = !isTransportFailure(error) && announced && response.body.size() < *announced;
    if (!isTransportFailure(error) && !cutShort) {
        // An HTTP answer, error status or not, is the caller's to judge.
        co_return response;
    }
    const bool timedOut =
        error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
    if (response.status != 0) {
        // The headers came, the body did not come whole: what was read is not the answer.
        QString why = PrintableText::of(reply->errorString());
        if (cutShort) {
            why = QStringLiteral("%1 of the %2 bytes it announced came.")
                      .arg(response.body.size())
                      .arg(*announced);
        } else if (timedOut) {
            why = QStringLiteral("nothing more came for %1 s.")
                      .arg(std::chrono::duration<double>(config_.timeout).count(), 0, 'g', 3);
        }
        throw SupabaseError(timedOut ? SupabaseError::Kind::Timeout : SupabaseError::Kind::Network,
                            QStringLiteral("The hosted backend at %1 broke off its answer (HTTP %2): %3")
                                .arg(host)
                                .arg(response.status)
                                .arg(why));
    }
    if (timedOut) {
        throw SupabaseError(SupabaseError::Kind::Timeout,
                            QStringLiteral("The hosted backend at %1 did not answer in time.").arg(host));
    }
    throw SupabaseError(SupabaseError::Kind::Network,
                        QStringLiteral("The hosted backend at %1 could not be reached: %2")
                            .arg(host, PrintableText::of(reply->errorString())));
}

SupabaseHttp::ErrorDetails SupabaseHttp::errorDetails(const Response& response) {
    ErrorDetails details;
    details.status = response.status;
    const std::optional<QJsonObject> object = response.jsonObject();
    if (!object) {
        details.message = response.body.trimmed().isEmpty() ? QStringLiteral("no details given")
                                                            : QStringLiteral("an answer that is not JSON");
        return details;
    }
    for (const char* key : {"message", "msg", "error_description"}) {
        if (const QString text = textOf(object->value(QLatin1String(key))); !text.isEmpty()) {
            details.message = PrintableText::of(text);
            break;
        }
    }
    for (const char* key : {"error_code", "code", "error"}) {
        if (const QString text = textOf(object->value(QLatin1String(key)));
            !text.isEmpty() && text != details.message) {
            details.code = PrintableText::of(text);
            break;
        }
    }
    if (details.message.isEmpty()) {
        details.message = details.code.isEmpty() ? QStringLiteral("no details given") : details.code;
    }
    bool ok = false;
    const int reported = textOf(object->value(QLatin1String("statusCode"))).toInt(&ok);
    if (ok && reported >= 100 && reported <= 599) {
        details.status = reported;
    }
    return details;
}

QJsonObject SupabaseHttp::requireJsonObject(const Response& response, const QString& action) {
    if (response.status < 200 || response.status > 299) {
        const ErrorDetails details = errorDetails(response);
        QString text =
            QStringLiteral("%1 was refused: %2 (HTTP %3").arg(action, details.message).arg(details.status);
        if (!details.code.isEmpty()) {
            text += QStringLiteral(", ") + details.code;
        }
        throw SupabaseError(SupabaseError::Kind::Refused, text + QLatin1Char(')'), details.status,
                            details.code);
    }
    const std::optional<QJsonObject> object = response.jsonObject();
    if (!object) {
        throw SupabaseError(SupabaseError::Kind::InvalidResponse,
                            QStringLiteral("%1 got an answer that is not one JSON object (HTTP %2).")
                                .arg(action)
                                .arg(response.status),
                            response.status);
    }
    return *object;
}

} // namespace brivane::services
