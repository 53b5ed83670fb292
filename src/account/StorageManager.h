#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace brivane::services {
class SupabaseClient;
} // namespace brivane::services

namespace brivane::account {

// Stores the captured picture of a history row in the bucket "assets" at
// <userId>/<entryId>/picture.jpg.
class StorageManager {
  public:
    explicit StorageManager(services::SupabaseClient& client);

    // Uploads the JPEG bytes unchanged, never overwriting; every failure is thrown unchanged
    // (services::SupabaseError).
    QCoro::Task<> uploadImage(QByteArray imageData, QString userId, QString entryId);

    // "/<userId>/<entryId>/picture.jpg", joined as given.
    static QString picturePath(const QString& userId, const QString& entryId);

  private:
    services::SupabaseClient& client_;
};

} // namespace brivane::account
