/*
 * Uploads a byte array as one object into a storage bucket. upload first trims the path with
 * objectKey and checks bucket and key with segmentProblem. A bad bucket or key is thrown before
 * any token is fetched or request sent. After the checks, upload percent-encodes each segment,
 * picks a content type, and posts with cache and upsert headers through the shared SupabaseHttp.
 */
#include "services/SupabaseStorageClient.h"

#include "services/PrintableText.h"

#include "services/SupabaseError.h"

#include <QMimeDatabase>
#include <QUrl>

namespace brivane::services {

SupabaseStorageClient::SupabaseStorageClient(std::shared_ptr<SupabaseHttp> http, SupabaseAuthClient& auth)
    : http_(std::move(http)), auth_(auth) {}

// Only outer slashes go; inner ones stay, so "//a//b/" becomes "a//b", which segmentProblem then
// refuses for its empty segment.
QString SupabaseStorageClient::objectKey(const QString& path) {
    qsizetype begin = 0;
    qsizetype end = path.size();
    while (begin < end && path.at(begin) == QLatin1Char('/')) {
        ++begin;
    }
    while (end > begin && path.at(end - 1) == QLatin1Char('/')) {
        --end;
    }
    return path.mid(begin, end - begin);
}

QString SupabaseStorageClient::segmentProblem(const QString& key) {
    // An empty string splits into one empty segment, so an empty bucket or a path made only of
    // slashes is refused too.
    for (const QString& segment : key.split(QLatin1Char('/'))) {
        if (segment.isEmpty()) {
            return QStringLiteral("it has an empty path segment");
        }
        if (segment == QLatin1String(".") || segment == QLatin1String("..")) {
            return QStringLiteral("the path segment \"%1\" is not allowed").arg(segment);
        }
        bool control = false;
        QString shown;
        for (const QChar c : segment) {
            const char16_t u = c.unicode();
            if (PrintableText::isControl(u) || u == u'\t') {
                control = true;
                shown += QStringLiteral("\\u") + QString::number(static_cast<unsigned>(u), 16)
                                                     .toUpper()
                                                     .rightJustified(4, QLatin1Char('0'));
            } else {
                shown += c;
            }
        }
        if (control) {
            return QStringLiteral("the path segment \"%1\" contains a control character").arg(shown);
        }
    }
    return {};
}

QCoro::Task<QJsonObject> SupabaseStorageClient::upload(QString bucket, QString path, QByteArray data,
                                                       FileOptions options) {
    const QString key = objectKey(path);
    for (const QString& part : {bucket, key}) {
        if (const QString problem = segmentProblem(part); !problem.isEmpty()) {
            throw SupabaseError(SupabaseError::Kind::InvalidRequest,
                                QStringLiteral("Uploading was refused before sending: %1.").arg(problem));
        }
    }
    QString encodedPath =
        QStringLiteral("/storage/v1/object/") + QString::fromUtf8(QUrl::toPercentEncoding(bucket));
    // Each segment is encoded on its own and joined with literal slashes, so folders survive while
    // a "?" or "#" in a name stays part of that name.
    for (const QString& segment : key.split(QLatin1Char('/'))) {
        encodedPath += QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(segment));
    }
    // Without a given type it is guessed from the key's extension alone; an unknown extension
    // gives Qt's default type for unknown data.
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
