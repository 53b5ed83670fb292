#pragma once

#include "services/SupabaseAuthClient.h"
#include "services/SupabaseHttp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace brivane::services {

// Object storage buckets, as the signed-in user.
class SupabaseStorageClient {
  public:
    struct FileOptions {
        QString cacheControl = QStringLiteral("3600"); // seconds
        std::optional<QString> contentType;            // none: chosen from the file name
        bool upsert = false;
    };

    SupabaseStorageClient(std::shared_ptr<SupabaseHttp> http, SupabaseAuthClient& auth);

    // The object key for a path: "/" removed at both ends.
    static QString objectKey(const QString& path);
    // Empty when every segment of `key` is a plain name, else why not: an empty, "." or ".." segment
    // (which the network layer would resolve into another folder) or a control character.
    static QString segmentProblem(const QString& key);

    // Uploads `data` whole under `path` in `bucket`; returns the stored object's description.
    // A bad bucket or path segment (see segmentProblem) is thrown before any request; an existing
    // object (without upsert), a refusal or an unreadable answer is thrown.
    QCoro::Task<QJsonObject> upload(QString bucket, QString path, QByteArray data, FileOptions options);

  private:
    std::shared_ptr<SupabaseHttp> http_;
    SupabaseAuthClient& auth_;
};

} // namespace brivane::services
