#include "services/SupabaseStorageClient.h"

#include "services/SupabaseError.h"

#include <QMimeDatabase>
#include <QUrl>

namespace brivane::services {

SupabaseStorageClient::SupabaseStorageClient(std::shared_ptr<SupabaseHttp> http, SupabaseAuthClient& auth)
    : http_(std::move(http)), auth_(auth) {}

QString SupabaseStorageClient::objectKey(const QString& path) {
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

QCoro::Task<QJsonObject> SupabaseStorageClient::upload(QString bucket, QString path, QByteArray data,
                                                       FileOptions options) {
    const QString key = objectKey(path);
    QString encodedPath =
        QStringLiteral("/storage/v1/object/") + QString::fromUtf8(QUrl::toPercentEncoding(bucket));
    for (const QString& segment : key.split(QLatin1Char('/'))) {
        encodedPath += QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(segment));
    }
    const QString contentType = options.contentType.value_or(
        QMimeDatabase().mimeTypeForFile(key, QMimeDatabase::MatchExtension).name());

    const QString token = co_await auth_.accessToken();
    QNetworkRequest request = http_->request(http_->config().endpoint(encodedPath), token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType.toUtf8());
    request.setRawHeader("cache-control", "max-age=" + options.cacheControl.toUtf8());
    request.setRawHeader("x-upsert", options.upsert ? "true" : "false");

    const SupabaseHttp::Response response = co_await http_->post(std::move(request), data);
    const QString where = bucket + QLatin1Char('/') + key;
    co_return SupabaseHttp::requireJsonObject(response, QStringLiteral("Uploading \"%1\"").arg(where));
}

} // namespace brivane::services
