/*
 * Uploads a history row's picture to the storage bucket "assets" through the shared backend
 * client. The path is built from the user id and the entry id, and errors from the upload
 * propagate to the caller unchanged.
 */
#include "account/StorageManager.h"

#include "brivane/logger/Log.h"
#include "services/SupabaseClient.h"

namespace brivane::account {

StorageManager::StorageManager(services::SupabaseClient& client) : client_(client) {}

QString StorageManager::picturePath(const QString& userId, const QString& entryId) {
    // The ids are joined as given: picturePath("U", "E") gives "/U/E/picture.jpg".
    return QLatin1Char('/') + userId + QLatin1Char('/') + entryId + QStringLiteral("/picture.jpg");
}

namespace {

// Inside a coroutine the compiler's function name is the frame's, so the lines name the function.
constexpr const char* kUploadFunction = "uploadImage(imageData:userId:entryId:)";

} // namespace

QCoro::Task<> StorageManager::uploadImage(QByteArray imageData, QString userId, QString entryId) {
    const QString path = picturePath(userId, entryId);
    logger::log("Starting uploading file with name: " + path.toStdString() + " ", logger::Level::debug,
                __FILE__, kUploadFunction, __LINE__);

    services::SupabaseStorageClient::FileOptions options;
    // Passed to the storage client as its cache-control option.
    options.cacheControl = QStringLiteral("3600");
    // With upsert off, an upload to a path that already exists does not replace it.
    options.upsert = false;
    co_await client_.storage().upload(QStringLiteral("assets"), path, imageData, options);

    // Logged only after the awaited upload returns; if it throws, this line is skipped.
    logger::log("File with name: " + path.toStdString() + " uploaded successfuly", logger::Level::debug,
                __FILE__, kUploadFunction, __LINE__);
}

} // namespace brivane::account
