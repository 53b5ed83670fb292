// Saving a history row: the request, the prompt types, and every way the insert can fail.
#include "account/SupabasePromptManager.h"
#include "services/SupabaseClient.h"
#include "services/SupabaseError.h"
#include "support/FakeBackend.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"
#include "support/TestAccounts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using brivane::account::SupabasePromptManager;
using brivane::actions::CaptureAction;
using brivane::actions::RewriteStyle;
using brivane::services::SupabaseClient;
using brivane::services::SupabaseConfig;
using brivane::services::SupabaseError;
using brivane::test::FakeBackend;
using brivane::test::MemorySecretStore;
using brivane::test::runTask;

using brivane::test::TestAccounts;
const FakeBackend::User& kAlice = TestAccounts::kAlice;
const QString& kAliceUid = TestAccounts::kAliceUid;

class SupabasePromptManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake.addUser(kAlice);
        client = std::make_unique<SupabaseClient>(SupabaseConfig{fake.url(), fake.anonKey()},
                                                  std::make_shared<MemorySecretStore>());
        runTask(
            client->auth().signInWithPassword(TestAccounts::email(kAlice), TestAccounts::password(kAlice)));
    }

    std::optional<QString> save(const QString& result, const CaptureAction& prompt) {
        return runTask(manager().savePrompt(result, kAliceUid, prompt));
    }
    SupabasePromptManager manager() { return SupabasePromptManager(*client); }

    QJsonObject lastBody() const {
        const auto requests = fake.requestsTo("POST /rest/v1/user_entries");
        return QJsonDocument::fromJson(QByteArray::fromStdString(requests.back().body)).object();
    }

    SupabaseError errorOf(const FakeBackend::Scripted& answer) {
        fake.scriptNext("POST /rest/v1/user_entries", answer);
        try {
            save(QStringLiteral("text"), CaptureAction::Explain());
        } catch (const SupabaseError& error) {
            return error;
        }
        ADD_FAILURE() << "the save succeeded: " << answer.body;
        return SupabaseError(SupabaseError::Kind::Network, QString());
    }

    FakeBackend fake;
    std::unique_ptr<SupabaseClient> client;
};

TEST_F(SupabasePromptManagerTest, SavesOneRowAndReturnsItsId) {
    // GIVEN a signed-in user
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    // WHEN an answer is saved
    const std::optional<QString> id =
        save(QStringLiteral("Das ist ein Test."), CaptureAction::Translate(QStringLiteral(" German")));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    // THEN the backend's id comes back and the request has the documented form
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size(), 36);
    const auto request = fake.requestsTo("POST /rest/v1/user_entries").at(0);
    EXPECT_EQ(request.query, "select=id");
    EXPECT_EQ(request.header("Accept"), "application/vnd.pgrst.object+json");
    EXPECT_EQ(request.header("Prefer"), "return=representation");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization").rfind("Bearer ey", 0), 0U);
    // AND the body is the four members: the time of the save, the upper-case uid, the type, the text
    const QJsonObject body = lastBody();
    EXPECT_EQ(body.keys(), (QStringList{"created_at", "prompt_type", "result", "user_id"}));
    const QDateTime createdAt = QDateTime::fromString(body.value("created_at").toString(), Qt::ISODate);
    EXPECT_TRUE(body.value("created_at").toString().endsWith('Z'));
    EXPECT_GE(createdAt, before);
    EXPECT_LE(createdAt, after);
    EXPECT_EQ(body.value("user_id").toString(), kAliceUid);
    EXPECT_EQ(body.value("prompt_type").toString(), QStringLiteral("translate"));
    EXPECT_EQ(body.value("result").toString(), QStringLiteral("Das ist ein Test."));
}

TEST_F(SupabasePromptManagerTest, OnlyTheActionIsStoredAsPromptType) {
    // GIVEN every action, with languages and tones
    const std::vector<std::pair<CaptureAction, QString>> cases{
        {CaptureAction::Translate(QStringLiteral(" English")), QStringLiteral("translate")},
        {CaptureAction::Translate(QStringLiteral(" Japanese")), QStringLiteral("translate")},
        {CaptureAction::Rewrite(RewriteStyle::academic), QStringLiteral("rewrite")},
        {CaptureAction::Explain(), QStringLiteral("explain")},
        {CaptureAction::Answer(), QStringLiteral("answer")},
    };
    for (const auto& [prompt, type] : cases) {
        // WHEN saved / THEN only the type is sent, no language or tone
        save(QString(), prompt);
        const QJsonObject body = lastBody();
        EXPECT_EQ(body.value("prompt_type").toString(), type);
        EXPECT_EQ(body.size(), 4);
        EXPECT_FALSE(QJsonDocument(body).toJson().contains("Japanese"));
        EXPECT_FALSE(QJsonDocument(body).toJson().contains("academic"));
        EXPECT_EQ(body.value("result").toString(), QString()); // an empty answer is sent as empty text
    }
}

TEST_F(SupabasePromptManagerTest, IdsThatAreMissingOrNullGiveNone) {
    for (const char* body : {R"({})", R"({"id":null})"}) {
        // GIVEN an answer without a usable id
        fake.scriptNext("POST /rest/v1/user_entries", {201, body});
        // WHEN saving / THEN no id
        EXPECT_EQ(save(QStringLiteral("x"), CaptureAction::Answer()), std::nullopt) << body;
    }
}

TEST_F(SupabasePromptManagerTest, EveryRefusalIsThrownWithItsReason) {
    // GIVEN the backend's error answers
    struct Case {
        FakeBackend::Scripted answer;
        int status;
        const char* mentions;
    };
    const std::vector<Case> cases{
        {{406,
          R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,"message":"JSON object requested, multiple (or no) rows returned"})"},
         406,
         "PGRST116"},
        {{406,
          R"({"code":"PGRST116","details":"The result contains 2 rows","hint":null,"message":"JSON object requested, multiple (or no) rows returned"})"},
         406,
         "multiple (or no) rows"},
        {{401, R"({"code":"PGRST301","details":null,"hint":null,"message":"JWT expired"})"},
         401,
         "JWT expired"},
        {{403,
          R"({"code":"42501","details":null,"hint":null,"message":"new row violates row-level security policy"})"},
         403,
         "42501"},
        {{500, "<html><body>Internal error</body></html>", "text/html"}, 500, "HTTP 500"},
        {{502, ""}, 502, "HTTP 502"},
    };
    for (const Case& c : cases) {
        // WHEN saving / THEN a refusal naming status and reason
        const SupabaseError error = errorOf(c.answer);
        EXPECT_EQ(error.kind(), SupabaseError::Kind::Refused) << c.answer.body;
        EXPECT_EQ(error.httpStatus(), c.status);
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.mentions))) << error.what();
    }
}

TEST_F(SupabasePromptManagerTest, UnreadableSuccessAnswersAreErrors) {
    // GIVEN a 201 whose body is not one object, or whose id is a number
    for (const char* body : {"", "<html></html>", R"([{"id":"a"},{"id":"b"}])", R"({"id":42})"}) {
        // WHEN saving / THEN a decoding error
        const SupabaseError error = errorOf({201, body});
        EXPECT_EQ(error.kind(), SupabaseError::Kind::InvalidResponse) << body;
    }
}

TEST_F(SupabasePromptManagerTest, ARowOfAnotherUserIsRefusedByRowLevelSecurity) {
    // GIVEN Alice signed in / WHEN saving a row for another user id
    try {
        runTask(manager().savePrompt(QStringLiteral("x"),
                                     QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"),
                                     CaptureAction::Answer()));
        ADD_FAILURE() << "saved a row for someone else";
    } catch (const SupabaseError& error) {
        // THEN the backend refuses it
        EXPECT_EQ(error.httpStatus(), 403);
    }
    EXPECT_TRUE(fake.rows().empty());
}

TEST(SupabasePromptManagerUnconfigured, SaysTheBackendIsNotConfigured) {
    // GIVEN no backend / WHEN saving / THEN NotConfigured
    SupabaseClient client(SupabaseConfig{}, std::make_shared<MemorySecretStore>());
    SupabasePromptManager manager(client);
    try {
        runTask(manager.savePrompt(QStringLiteral("x"), kAliceUid, CaptureAction::Answer()));
        ADD_FAILURE() << "no error";
    } catch (const SupabaseError& error) {
        EXPECT_EQ(error.kind(), SupabaseError::Kind::NotConfigured);
    }
}

} // namespace
