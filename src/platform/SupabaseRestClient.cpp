/*
 * Inserts one row into a table at /rest/v1/<table> and returns the stored row as one JSON object.
 * Each call first awaits an access token from the auth client and then posts through the shared
 * HTTP helper. A status outside 2xx, or a body that is not a single object, becomes a thrown
 * SupabaseError.
 */
#include "platform/SupabaseRestClient.h"

#include "platform/SupabaseError.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace brivane::platform {

SupabaseRestClient::SupabaseRestClient(std::shared_ptr<SupabaseHttp> http, SupabaseAuthClient& auth)
    : m_http(std::move(http)), m_auth(auth) {}

QCoro::Task<QJsonObject> SupabaseRestClient::insertReturningSingle(QString table, QJsonObject row, QString select) {
    const QString token = co_await m_auth.accessToken();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("select"), select);
    // The table name is percent-encoded, so a name with '/' or spaces stays a single path segment.
    const QString path = QStringLiteral("/rest/v1/") + QString::fromUtf8(QUrl::toPercentEncoding(table));
    QNetworkRequest request = m_http->request(m_http->config().endpoint(path, query.toString(QUrl::FullyEncoded)), token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Asking for the representation in the single-object media type makes the answer the inserted
    // row as an object rather than an array.
    request.setRawHeader("Prefer", "return=representation");
    request.setRawHeader("Accept", "application/vnd.pgrst.object+json");

    const SupabaseHttp::Response response =
        co_await m_http->post(std::move(request), QJsonDocument(row).toJson(QJsonDocument::Compact));
    if (response.status < 200 || response.status > 299) {
        const SupabaseHttp::ErrorDetails details = SupabaseHttp::errorDetails(response);
        // Reads "...: message (HTTP 409", then ", code" when one exists; the closing parenthesis
        // is added at the throw.
        QString text = QStringLiteral("Saving into \"%1\" was refused: %2 (HTTP %3").arg(table, details.message).arg(details.status);
        if (!details.code.isEmpty()) {
            text += QStringLiteral(", ") + details.code;
        }
        throw SupabaseError(SupabaseError::Kind::Refused, text + QLatin1Char(')'), details.status, details.code);
    }
    const std::optional<QJsonObject> object = response.jsonObject();
    if (!object) {
        throw SupabaseError(SupabaseError::Kind::InvalidResponse,
                            QStringLiteral("Saving into \"%1\" got an answer that is not one JSON object (HTTP %2).")
                                .arg(table)
                                .arg(response.status),
                            response.status);
    }
    co_return *object;
}

} // namespace brivane::platform
