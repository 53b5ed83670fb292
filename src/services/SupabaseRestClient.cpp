/*
 * Inserts one row into a table through the backend's REST path and reads the stored row back. Each
 * call first awaits the signed-in user's access token, then builds the request through the shared
 * SupabaseHttp, posts the compact JSON, and hands the answer to requireJsonObject, which throws on
 * a refusal or an answer that is not one object.
 */
#include "services/SupabaseRestClient.h"

#include "services/SupabaseError.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace brivane::services {

SupabaseRestClient::SupabaseRestClient(std::shared_ptr<SupabaseHttp> http, SupabaseAuthClient& auth)
    : http_(std::move(http)), auth_(auth) {}

QCoro::Task<QJsonObject> SupabaseRestClient::insertReturningSingle(QString table, QJsonObject row,
                                                                   QString select) {
    const QString token = co_await auth_.accessToken();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("select"), select);
    // The table name is percent-encoded as a single path segment, so a slash or question mark in
    // it stays inside the name.
    const QString path = QStringLiteral("/rest/v1/") + QString::fromUtf8(QUrl::toPercentEncoding(table));
    QNetworkRequest request =
        http_->request(http_->config().endpoint(path, query.toString(QUrl::FullyEncoded)), token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Prefer", "return=representation");
    // Together with Prefer, this asks for the inserted row as one object instead of an array.
    request.setRawHeader("Accept", "application/vnd.pgrst.object+json");

    const SupabaseHttp::Response response =
        co_await http_->post(std::move(request), QJsonDocument(row).toJson(QJsonDocument::Compact));
    co_return SupabaseHttp::requireJsonObject(response, QStringLiteral("Saving into \"%1\"").arg(table));
}

} // namespace brivane::services
