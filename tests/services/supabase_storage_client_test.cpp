// Object keys as the storage client forms them from a path.
#include "services/SupabaseStorageClient.h"

#include <gtest/gtest.h>

namespace {

using brivane::services::SupabaseStorageClient;

TEST(SupabaseStorageClient, ObjectKeysDropOuterSlashes) {
    // GIVEN paths as callers may write them / WHEN turned into keys / THEN clean relative keys (empty
    // segments inside are refused when uploading)
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("/U/E/picture.jpg"), QStringLiteral("U/E/picture.jpg")},
        {QStringLiteral("U/E/picture.jpg/"), QStringLiteral("U/E/picture.jpg")},
        {QStringLiteral("picture.jpg"), QStringLiteral("picture.jpg")},
    };
    for (const auto& [path, key] : cases) {
        EXPECT_EQ(SupabaseStorageClient::objectKey(path), key) << path.toStdString();
    }
}

} // namespace
