#pragma once

#include "services/SupabaseConfig.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <optional>

namespace brivane::services {

// One HTTP exchange with the hosted backend. Transport failures are thrown as SupabaseError
// (Network or Timeout), also a redirect to another origin (never followed) and an answer broken
// off after its headers; any other HTTP status is returned for the caller to judge.
class SupabaseHttp {
  public:
    struct Response {
        int status = 0;
        QByteArray body;
        std::optional<QJsonObject> jsonObject() const;
    };

    // Answers of these endpoints are small; a larger one is refused (InvalidResponse) unread.
    static constexpr qint64 kMaxResponseBytes = 4 * 1024 * 1024;

    explicit SupabaseHttp(SupabaseConfig config);

    const SupabaseConfig& config() const { return config_; }

    // A request to `url` with the apikey header and `bearer` as the Authorization token. A key or
    // token that cannot be sent as a header value (a line break, a blank, ...) is thrown instead.
    QNetworkRequest request(const QUrl& url, const QString& bearer) const;
    QCoro::Task<Response> post(QNetworkRequest request, QByteArray body);
    QCoro::Task<Response> get(QNetworkRequest request);

    // The readable part of an error answer: message and code from any of the shapes the services
    // use ({"message","code"}, {"msg","error_code"}, {"error","error_description"},
    // storage's {"statusCode","error","message"}). `status` becomes the status the body reports.
    struct ErrorDetails {
        int status = 0;
        QString code;
        QString message;
    };
    static ErrorDetails errorDetails(const Response& response);

    // The JSON object of a successful answer. A refusal (non-2xx) and an answer that is not one
    // JSON object are thrown, their message beginning with `action` (e.g. Uploading "a/b").
    static QJsonObject requireJsonObject(const Response& response, const QString& action);

  private:
    QCoro::Task<Response> send(QNetworkRequest request, QByteArray verb, QByteArray body);

    SupabaseConfig config_;
};

} // namespace brivane::services
