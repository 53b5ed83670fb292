// The hosted-backend auth client: request shapes, the kept session and its renewal, sign-out
// answers, and transport failures (refused connection, timeout, HTML or empty answers).
#include "services/SupabaseClient.h"
#include "services/SupabaseError.h"
#include "support/FakeBackend.h"
#include "support/KeptSession.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"
#include "support/TestAccounts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using brivane::services::SupabaseClient;
using brivane::services::SupabaseConfig;
using brivane::services::SupabaseError;
using brivane::services::SupabaseSession;
using brivane::test::FakeBackend;
using brivane::test::MemorySecretStore;
using brivane::test::runTask;

const FakeBackend::User& kAlice = brivane::test::TestAccounts::kAlice;

class SupabaseAuthClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake.addUser(kAlice);
        config = SupabaseConfig{fake.url(), fake.anonKey()};
        client = std::make_unique<SupabaseClient>(config, secrets);
    }

    SupabaseSession signIn() {
        return runTask(client->auth().signInWithPassword(QStringLiteral("alice@example.com"),
                                                         QStringLiteral("correct horse")));
    }

    SupabaseError errorOf(QCoro::Task<SupabaseSession> task) {
        try {
            runTask(std::move(task));
        } catch (const SupabaseError& error) {
            return error;
        }
        ADD_FAILURE() << "the call succeeded";
        return SupabaseError(SupabaseError::Kind::Network, QString());
    }

    FakeBackend fake;
    SupabaseConfig config;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<SupabaseClient> client;
};

TEST_F(SupabaseAuthClientTest, SignInSendsTheDocumentedRequestAndKeepsTheWholeSession) {
    // GIVEN a reachable backend
    // WHEN signing in
    const SupabaseSession session = signIn();

    // THEN the request carries the key, the API version and a JSON body with exactly the two members
    const auto request = fake.requestsTo("POST /auth/v1/token").at(0);
    EXPECT_EQ(request.header("apikey"), config.anonKey.toStdString());
    EXPECT_EQ(request.header("X-Supabase-Api-Version"), "2024-01-01");
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    EXPECT_EQ(body, (QJsonObject{{"email", "alice@example.com"}, {"password", "correct horse"}}));
    // AND the session JSON is kept whole under the official item name
    EXPECT_EQ(config.sessionItemName(), QStringLiteral("sb-127-auth-token"));
    const auto kept = secrets->item(config.sessionItemName());
    ASSERT_TRUE(kept.has_value());
    const QJsonObject keptJson = QJsonDocument::fromJson(kept->toUtf8()).object();
    EXPECT_EQ(keptJson.value("access_token").toString(), session.accessToken);
    EXPECT_EQ(keptJson.value("refresh_token").toString(), session.refreshToken);
    EXPECT_EQ(keptJson.value("user").toObject().value("id").toString(), QString::fromStdString(kAlice.id));
}

TEST_F(SupabaseAuthClientTest, ASessionRunningOutWithin30SecondsIsRenewedBeforeTheLookupAnswers) {
    // GIVEN tokens that live 20 s (inside the 30 s margin) and one that lives an hour
    fake.setTokenLifetime(std::chrono::seconds(20));
    const SupabaseSession first = signIn();
    fake.setTokenLifetime(std::chrono::hours(1));

    // WHEN the session is looked up twice
    const SupabaseSession renewed = runTask(client->auth().session());
    const SupabaseSession again = runTask(client->auth().session());

    // THEN the first lookup renewed it once with the refresh token, the second used the new one
    const auto refreshes = fake.requestsTo("POST /auth/v1/token");
    ASSERT_EQ(refreshes.size(), 2U);
    EXPECT_EQ(refreshes[1].query, "grant_type=refresh_token");
    EXPECT_NE(renewed.accessToken, first.accessToken);
    EXPECT_EQ(again.accessToken, renewed.accessToken);
    EXPECT_EQ(QJsonDocument::fromJson(secrets->item(config.sessionItemName())->toUtf8())
                  .object()
                  .value("access_token")
                  .toString(),
              renewed.accessToken);
}

TEST_F(SupabaseAuthClientTest, ConcurrentLookupsShareOneRenewal) {
    // GIVEN a session about to run out (refresh tokens are single-use)
    fake.setTokenLifetime(std::chrono::seconds(10));
    signIn();
    fake.setTokenLifetime(std::chrono::hours(1));

    // WHEN two lookups run at the same time
    auto first = client->auth().session();
    auto second = client->auth().session();
    const SupabaseSession a = runTask(std::move(first));
    const SupabaseSession b = runTask(std::move(second));

    // THEN one renewal served both and the session survived
    EXPECT_EQ(a.accessToken, b.accessToken);
    EXPECT_EQ(fake.requestsTo("POST /auth/v1/token").size(), 2U);
    EXPECT_TRUE(secrets->item(config.sessionItemName()).has_value());
}

TEST_F(SupabaseAuthClientTest, ARenewalRefusedAsSessionEndDeletesTheKeptSession) {
    // GIVEN a session about to run out, for each answer that means "the session is over"
    for (const char* code :
         {"refresh_token_not_found", "refresh_token_already_used", "session_expired", "session_not_found"}) {
        fake.setTokenLifetime(std::chrono::seconds(10));
        signIn();
        fake.scriptNext("POST /auth/v1/token", {400, std::string(R"({"code":")") + code +
                                                         R"(","message":"Invalid Refresh Token"})"});

        // WHEN the session is looked up
        const SupabaseError error = errorOf(client->auth().session());

        // THEN the lookup fails as "no session" and the kept item is gone
        EXPECT_EQ(error.kind(), SupabaseError::Kind::NoSession) << code;
        EXPECT_EQ(error.code(), QString::fromLatin1(code));
        EXPECT_FALSE(secrets->item(config.sessionItemName()).has_value()) << code;
        EXPECT_THROW(runTask(client->auth().session()), SupabaseError);
    }
}

TEST_F(SupabaseAuthClientTest, AnyRefusalOfARenewalEndsTheSessionAndSignOutStillWorks) {
    // GIVEN a session about to run out, and renewals refused in shapes without a known code
    struct Case {
        int status;
        const char* body;
    };
    for (const Case& c : {Case{400, R"({"code":400,"msg":"Invalid Refresh Token: Already Used"})"},
                          Case{400, R"({"error":"bad_request"})"}, Case{401, R"({"message":"nope"})"},
                          Case{403, "<html>forbidden</html>"}}) {
        fake.setTokenLifetime(std::chrono::seconds(10));
        signIn();
        fake.scriptNext("POST /auth/v1/token", {c.status, c.body});

        // WHEN the session is looked up
        const SupabaseError error = errorOf(client->auth().session());

        // THEN the lookup fails as "no session", the kept item is gone, and a later sign-out succeeds
        EXPECT_EQ(error.kind(), SupabaseError::Kind::NoSession) << c.body << ": " << error.what();
        EXPECT_FALSE(secrets->item(config.sessionItemName()).has_value()) << c.body;
        EXPECT_NO_THROW(runTask(client->auth().signOut())) << c.body;
    }
}

TEST_F(SupabaseAuthClientTest, SignOutForgetsTheSessionEvenWhenTheServerCannotBeReached) {
    // GIVEN a session about to run out whose renewal fails in transit, then a logout that fails
    for (const bool failRenewal : {true, false}) {
        fake.setTokenLifetime(std::chrono::seconds(failRenewal ? 10 : 3600));
        signIn();
        if (failRenewal) {
            fake.scriptNext("POST /auth/v1/token", {503, "<html>Service Unavailable</html>", "text/html"});
        } else {
            fake.scriptNext("POST /auth/v1/logout", {502, "<html>Bad Gateway</html>", "text/html"});
        }

        // WHEN signing out
        EXPECT_THROW(runTask(client->auth().signOut()), SupabaseError) << failRenewal;

        // THEN the error is reported, but this machine keeps no session
        EXPECT_FALSE(secrets->item(config.sessionItemName()).has_value()) << failRenewal;
    }
}

TEST_F(SupabaseAuthClientTest, AnAnswerLargerThanTheLimitIsRefusedUnread) {
    // GIVEN sign-in answers (an error and a success) of more than 4 MiB
    const std::string padding(5 * 1024 * 1024, 'x');
    for (const int status : {400, 200}) {
        fake.scriptNext(
            "POST /auth/v1/token",
            {status, R"({"code":"invalid_credentials","message":"Invalid login credentials","pad":")" +
                         padding + R"("})"});

        // WHEN signing in
        const SupabaseError error = errorOf(client->auth().signInWithPassword(
            QStringLiteral("alice@example.com"), QStringLiteral("correct horse")));

        // THEN it fails with an error saying the answer was too large, and nothing is kept
        EXPECT_EQ(error.kind(), SupabaseError::Kind::InvalidResponse) << status << ": " << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("larger than 4 MiB"))) << error.what();
        EXPECT_FALSE(secrets->item(config.sessionItemName()).has_value());
    }
}

TEST_F(SupabaseAuthClientTest, ARenewalThatFailsInTransitKeepsTheSession) {
    // GIVEN a session about to run out and a server error on renewal
    fake.setTokenLifetime(std::chrono::seconds(10));
    signIn();
    fake.scriptNext("POST /auth/v1/token", {503, "<html>Service Unavailable</html>", "text/html"});

    // WHEN the lookup fails
    const SupabaseError error = errorOf(client->auth().session());

    // THEN it is reported, but the session is kept for a later try
    EXPECT_EQ(error.httpStatus(), 503);
    EXPECT_TRUE(secrets->item(config.sessionItemName()).has_value());
}

TEST_F(SupabaseAuthClientTest, SignOutTreatsAlreadyEndedSessionsAsSignedOut) {
    // GIVEN each answer of the logout call
    struct Case {
        int status;
        bool succeeds;
    };
    for (const Case& c : {Case{204, true}, Case{401, true}, Case{403, true}, Case{404, true},
                          Case{500, false}, Case{400, false}}) {
        signIn();
        fake.scriptNext("POST /auth/v1/logout",
                        {c.status, c.status == 204 ? "" : R"({"code":"x","message":"refused"})"});

        // WHEN signing out
        bool threw = false;
        try {
            runTask(client->auth().signOut());
        } catch (const SupabaseError&) {
            threw = true;
        }

        // THEN only a real refusal fails, and the session on this machine is forgotten either way
        EXPECT_EQ(threw, !c.succeeds) << c.status;
        EXPECT_FALSE(secrets->item(config.sessionItemName()).has_value()) << c.status;
        runTask(client->auth().signOut()); // leave signed out for the next case
    }
    // AND the request went with the bearer token and the global scope
    const auto logout = fake.requestsTo("POST /auth/v1/logout").at(0);
    EXPECT_EQ(logout.query, "scope=global");
    EXPECT_EQ(logout.header("Authorization").rfind("Bearer ", 0), 0U);
}

TEST_F(SupabaseAuthClientTest, SignOutEndsTheSessionOnTheServer) {
    // GIVEN a signed-in session, copied away before signing out (as another device would hold it)
    signIn();
    const QString copied = secrets->item(config.sessionItemName()).value();
    runTask(client->auth().signOut());

    // WHEN the old session is used for a data request
    secrets->setItem(config.sessionItemName(), copied);
    SupabaseClient otherDevice(config, secrets);
    try {
        runTask(otherDevice.rest().insertReturningSingle(
            QStringLiteral("user_entries"), QJsonObject{{"user_id", QString::fromStdString(kAlice.id)}},
            QStringLiteral("id")));
        ADD_FAILURE() << "an ended session was accepted";
    } catch (const SupabaseError& error) {
        // THEN the backend refuses it as an invalid token
        EXPECT_EQ(error.httpStatus(), 401);
        EXPECT_EQ(error.code(), QStringLiteral("PGRST301"));
    }
}

TEST_F(SupabaseAuthClientTest, UnreadableAnswersAreReadableErrors) {
    // GIVEN answers that are not a session
    struct Case {
        FakeBackend::Scripted answer;
        SupabaseError::Kind kind;
    };
    const std::vector<Case> cases{
        {{200, "<html><body>Welcome</body></html>", "text/html"}, SupabaseError::Kind::InvalidResponse},
        {{200, ""}, SupabaseError::Kind::InvalidResponse},
        {{200, R"({"access_token":"a"})"}, SupabaseError::Kind::InvalidResponse},
        {{502, "<html>Bad Gateway</html>", "text/html"}, SupabaseError::Kind::Refused},
        {{500, ""}, SupabaseError::Kind::Refused},
    };
    for (const Case& c : cases) {
        fake.scriptNext("POST /auth/v1/token", c.answer);

        // WHEN signing in
        const SupabaseError error = errorOf(client->auth().signInWithPassword(
            QStringLiteral("alice@example.com"), QStringLiteral("correct horse")));

        // THEN the error says what happened, and no session is kept
        EXPECT_EQ(error.kind(), c.kind) << c.answer.body;
        EXPECT_FALSE(error.message().isEmpty());
        EXPECT_FALSE(secrets->item(config.sessionItemName()).has_value());
    }
}

TEST(SupabaseAuthClientIds, AUserIdThatIsNotExactlyAUuidEndsTheSignInAndIsNotKept) {
    // GIVEN backends that hand out user ids that are not UUIDs: with log lines and terminal escapes
    // in them, a UUID followed by more text, braces, a path, or one digit short
    const std::vector<std::string> forged{
        "5f2b1c3e\n[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged record\x1b[2J",
        "5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b\n[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged",
        "5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6bXYZ",
        "{5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b}",
        "5f2b1c3e8a4d4e6f9b7a1c2d3e4f5a6b",
        "../../5f2b1c3e-8a4d-4e6f-9b7a-1c2d",
        "5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6",
        "5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6g",
        " 5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b",
    };
    for (const std::string& id : forged) {
        FakeBackend fake;
        fake.addUser({id, "mallory@example.com", "pw"});
        const SupabaseConfig config{fake.url(), fake.anonKey()};
        auto secrets = std::make_shared<MemorySecretStore>();
        SupabaseClient client(config, secrets);

        // WHEN signing in
        try {
            runTask(client.auth().signInWithPassword(QStringLiteral("mallory@example.com"),
                                                     QStringLiteral("pw")));
            ADD_FAILURE() << "signed in as " << id;
        } catch (const SupabaseError& error) {
            // THEN the sign-in fails with a message that says why and holds nothing of the id
            EXPECT_EQ(error.kind(), SupabaseError::Kind::InvalidResponse) << error.what();
            EXPECT_TRUE(error.message().contains(QStringLiteral("not a UUID"))) << error.what();
            EXPECT_FALSE(error.message().contains(QStringLiteral("Forged"))) << error.what();
        }
        // AND no session is kept for a later start
        EXPECT_FALSE(secrets->item(config.sessionItemName()).has_value()) << id;
    }
}

TEST(SupabaseAuthClientIds, AKeptSessionWithAForgedUserIdCountsAsNone) {
    // GIVEN a kept session whose user id is not a UUID
    auto secrets = std::make_shared<MemorySecretStore>();
    SupabaseConfig config{QStringLiteral("https://abcd.supabase.co"), QStringLiteral("key")};
    brivane::test::keepSession(*secrets, config, QStringLiteral("a"),
                               QStringLiteral("5f2b1c3e\n[Selvo-Logger] [ERROR] Forged"));
    SupabaseClient client(config, secrets);

    // WHEN looking up the session / THEN nobody is signed in
    try {
        runTask(client.auth().session());
        ADD_FAILURE() << "a session with a forged id was used";
    } catch (const SupabaseError& error) {
        EXPECT_EQ(error.kind(), SupabaseError::Kind::NoSession) << error.what();
    }
}

TEST(SupabaseAuthClientIds, AnEmailAddressReachesTheProgramAsPrintableText) {
    // GIVEN a user whose e-mail address holds terminal escapes and a line break
    FakeBackend fake;
    fake.addUser({"5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b", "eve\x1b[2J\n@example.com", "pw"});
    SupabaseClient client(SupabaseConfig{fake.url(), fake.anonKey()}, std::make_shared<MemorySecretStore>());

    // WHEN signing in
    const SupabaseSession session = runTask(client.auth().signInWithPassword(
        QString::fromUtf8("eve\x1b[2J\n@example.com"), QStringLiteral("pw")));

    // THEN the address the program shows and logs holds blanks in place of the control characters
    EXPECT_EQ(session.userEmail, QStringLiteral("eve [2J @example.com"));
}

TEST(SupabaseAuthClientTransport, ARefusedConnectionIsANetworkError) {
    // GIVEN an address where nothing listens
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    SupabaseClient client(
        SupabaseConfig{QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("key")},
        std::make_shared<MemorySecretStore>());

    // WHEN signing in / THEN a network error names the host
    try {
        runTask(client.auth().signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("p")));
        ADD_FAILURE() << "no error";
    } catch (const SupabaseError& error) {
        EXPECT_EQ(error.kind(), SupabaseError::Kind::Network);
        EXPECT_TRUE(error.message().contains(QStringLiteral("127.0.0.1"))) << error.what();
    }
}

TEST(SupabaseAuthClientTransport, AServerThatNeverAnswersTimesOut) {
    // GIVEN a backend that holds its answer longer than the client waits
    FakeBackend fake;
    fake.scriptNext("POST /auth/v1/token", {200, "{}", "application/json", std::chrono::seconds(30)});
    SupabaseConfig config{fake.url(), fake.anonKey()};
    config.timeout = std::chrono::milliseconds(200);
    SupabaseClient client(config, std::make_shared<MemorySecretStore>());

    // WHEN signing in / THEN it fails as a timeout
    try {
        runTask(client.auth().signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("p")));
        ADD_FAILURE() << "no error";
    } catch (const SupabaseError& error) {
        EXPECT_EQ(error.kind(), SupabaseError::Kind::Timeout) << error.what();
    }
}

TEST(SupabaseAuthClientTransport, AStoredItemThatIsNotASessionCountsAsNone) {
    // GIVEN a damaged keychain item
    auto secrets = std::make_shared<MemorySecretStore>();
    SupabaseConfig config{QStringLiteral("https://abcd.supabase.co"), QStringLiteral("key")};
    secrets->setItem(config.sessionItemName(), QStringLiteral("{not json"));
    SupabaseClient client(config, secrets);

    // WHEN looking up the session / THEN nobody is signed in
    try {
        runTask(client.auth().session());
        ADD_FAILURE() << "no error";
    } catch (const SupabaseError& error) {
        EXPECT_EQ(error.kind(), SupabaseError::Kind::NoSession);
    }
}

} // namespace
