// Uploading the captured picture: path, object key, options, log lines and refusals.
#include "account/StorageManager.h"
#include "services/SupabaseClient.h"
#include "services/SupabaseError.h"
#include "support/FakeBackend.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingLogSink.h"
#include "support/RunTask.h"
#include "support/TestAccounts.h"

#include <gtest/gtest.h>

namespace {

using brivane::account::StorageManager;
using brivane::services::SupabaseClient;
using brivane::services::SupabaseConfig;
using brivane::services::SupabaseError;
using brivane::test::FakeBackend;
using brivane::test::MemorySecretStore;
using brivane::test::RecordingLogSink;
using brivane::test::runTask;

using brivane::test::TestAccounts;
const FakeBackend::User& kAlice = TestAccounts::kAlice;
const QString& kAliceUid = TestAccounts::kAliceUid;
const QString kEntry = QStringLiteral("7b0e5c1a-1111-4000-8000-000000000001");
const QByteArray kJpeg =
    QByteArray::fromHex("ffd8ffe000104a46494600") + QByteArray(5000, '\x7f') + QByteArray::fromHex("ffd9");

class StorageManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake.addUser(kAlice);
        client = std::make_unique<SupabaseClient>(SupabaseConfig{fake.url(), fake.anonKey()},
                                                  std::make_shared<MemorySecretStore>());
        runTask(
            client->auth().signInWithPassword(TestAccounts::email(kAlice), TestAccounts::password(kAlice)));
    }

    void upload(const QString& entry = kEntry) {
        runTask(StorageManager(*client).uploadImage(kJpeg, kAliceUid, entry));
    }

    SupabaseError uploadError(const QString& entry = kEntry) {
        try {
            upload(entry);
        } catch (const SupabaseError& error) {
            return error;
        }
        ADD_FAILURE() << "the upload succeeded";
        return SupabaseError(SupabaseError::Kind::Network, QString());
    }

    FakeBackend fake;
    std::unique_ptr<SupabaseClient> client;
};

TEST(StorageManagerPath, BeginsWithSlashAndEndsWithPictureJpg) {
    EXPECT_EQ(StorageManager::picturePath(kAliceUid, kEntry),
              QStringLiteral(
                  "/5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/7b0e5c1a-1111-4000-8000-000000000001/picture.jpg"));
}

TEST_F(StorageManagerTest, UploadsTheBytesUnderUserAndEntryWithoutLeadingSlash) {
    // GIVEN a signed-in user and a picture
    auto log = RecordingLogSink::attach();

    // WHEN it is uploaded
    upload();

    // THEN the object's key is three segments with the upper-case uid, the bytes are unchanged,
    // and the options are: cache 3600 s, JPEG type chosen from the name, no overwriting
    const auto objects = fake.objects();
    ASSERT_EQ(objects.size(), 1U);
    const auto& [key, object] = *objects.begin();
    EXPECT_EQ(key,
              "assets/5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/7b0e5c1a-1111-4000-8000-000000000001/picture.jpg");
    EXPECT_EQ(QByteArray::fromStdString(object.bytes), kJpeg);
    EXPECT_EQ(object.contentType, "image/jpeg");
    EXPECT_EQ(object.cacheControl, "max-age=3600");
    EXPECT_EQ(fake.requestsTo("POST /storage/v1/object/").at(0).header("x-upsert"), "false");
    // AND two debug lines: the first ends with a blank, the second does not
    const std::string path = StorageManager::picturePath(kAliceUid, kEntry).toStdString();
    const auto started = log->linesContaining("Starting uploading file with name: " + path + " ");
    const auto done = log->linesContaining("File with name: " + path + " uploaded successfuly");
    ASSERT_EQ(started.size(), 1U);
    ASSERT_EQ(done.size(), 1U);
    EXPECT_EQ(started[0].back(), ' ');
    EXPECT_NE(done[0].back(), ' ');
    // AND both name this file and the operation before the message
    for (const auto& line : {started[0], done[0]}) {
        EXPECT_EQ(line.rfind("StorageManager.cpp - uploadImage(imageData:userId:entryId:) - line ", 0), 0U)
            << line;
    }
    for (const auto& [line, level] : log->lines()) {
        if (line.find("upload") != std::string::npos) {
            EXPECT_EQ(level, brivane::logger::Level::debug) << line;
        }
    }
}

TEST_F(StorageManagerTest, ASecondUploadOfTheSameEntryFailsAndWritesOnlyTheFirstLine) {
    // GIVEN the entry's picture already stored
    upload();
    auto log = RecordingLogSink::attach();

    // WHEN it is uploaded again
    const SupabaseError error = uploadError();

    // THEN it is refused as a duplicate, with the status the body reports
    EXPECT_EQ(error.kind(), SupabaseError::Kind::Refused);
    EXPECT_EQ(error.httpStatus(), 409);
    EXPECT_TRUE(error.message().contains(QStringLiteral("already exists"))) << error.what();
    // AND only the first debug line was written
    EXPECT_EQ(log->linesContaining("Starting uploading file with name: ").size(), 1U);
    EXPECT_TRUE(log->linesContaining("uploaded successfuly").empty());
}

TEST_F(StorageManagerTest, StorageRefusalsCarryTheirRealStatus) {
    // GIVEN the storage service's error answers (all HTTP 400 but 500, real status in the body)
    struct Case {
        FakeBackend::Scripted answer;
        int status;
        SupabaseError::Kind kind;
    };
    const std::vector<Case> cases{
        {{400,
          R"({"statusCode":"403","code":"AccessDenied","error":"Unauthorized","message":"new row violates row-level security policy"})"},
         403,
         SupabaseError::Kind::Refused},
        {{400,
          R"({"statusCode":"404","code":"NoSuchBucket","error":"Bucket not found","message":"Bucket not found"})"},
         404,
         SupabaseError::Kind::Refused},
        {{500,
          R"({"statusCode":"500","code":"InternalError","error":"internal","message":"Internal Server Error"})"},
         500,
         SupabaseError::Kind::Refused},
        {{502, "<html>Bad Gateway</html>", "text/html"}, 502, SupabaseError::Kind::Refused},
        {{200, "<html>Captive portal</html>", "text/html"}, 200, SupabaseError::Kind::InvalidResponse},
    };
    for (const Case& c : cases) {
        fake.scriptNext("POST /storage/v1/object/", c.answer);
        // WHEN uploading / THEN the error names the real status
        const SupabaseError error = uploadError();
        EXPECT_EQ(error.kind(), c.kind) << c.answer.body;
        EXPECT_EQ(error.httpStatus(), c.status) << error.what();
    }
}

TEST_F(StorageManagerTest, AnotherUsersFolderIsRefused) {
    // GIVEN Alice signed in / WHEN uploading into another user's folder / THEN storage refuses it
    try {
        runTask(StorageManager(*client).uploadImage(
            kJpeg, QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"), kEntry));
        ADD_FAILURE() << "stored into someone else's folder";
    } catch (const SupabaseError& error) {
        EXPECT_EQ(error.httpStatus(), 403);
    }
    EXPECT_TRUE(fake.objects().empty());
}

TEST_F(StorageManagerTest, SegmentsAreEscapedNotInterpreted) {
    // GIVEN an entry id with characters that mean something in a URL
    const QString odd = QStringLiteral("a b?c#d%e");

    // WHEN uploading / THEN the object lands under exactly that text
    upload(odd);
    EXPECT_EQ(fake.objects().begin()->first,
              "assets/5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B/a b?c#d%e/picture.jpg");
}

TEST_F(StorageManagerTest, DotSegmentsEmptyOnesAndControlCharactersAreRefusedBeforeAnyRequest) {
    // GIVEN entry ids that would leave the user's folder or could not be a plain name
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("../../other"), QStringLiteral("\"..\"")},
        {QStringLiteral(".."), QStringLiteral("\"..\"")},
        {QStringLiteral("."), QStringLiteral("\".\"")},
        {QStringLiteral("a/./b"), QStringLiteral("\".\"")},
        {QString(), QStringLiteral("empty")},
        {QStringLiteral("a//b"), QStringLiteral("empty")},
        {QStringLiteral("a\nb"), QStringLiteral("\"a\\u000Ab\"")},
        {QStringLiteral("a\x1b[31mb"), QStringLiteral("\"a\\u001B[31mb\"")},
        {QStringLiteral("a") + QChar(0x85) + QStringLiteral("b"), QStringLiteral("\"a\\u0085b\"")},
    };
    for (const auto& [entry, named] : cases) {
        // WHEN uploading under it
        const SupabaseError error = uploadError(entry);

        // THEN it is refused here, naming the bad segment, and nothing reached the backend
        EXPECT_EQ(error.kind(), SupabaseError::Kind::InvalidRequest) << error.what();
        EXPECT_TRUE(error.message().contains(named))
            << error.what() << " should name " << named.toStdString();
        EXPECT_FALSE(error.message().contains(QLatin1Char('\x1b')) ||
                     error.message().contains(QLatin1Char('\n')));
    }
    EXPECT_TRUE(fake.objects().empty());
    EXPECT_TRUE(fake.requestsTo("POST /storage/v1/object").empty());
}

} // namespace
