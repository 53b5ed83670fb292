// One exchange with the backend: the readable part of its error answers in every shape its
// services use, header values that could split the request, redirects and transfers cut short.
#include "services/SupabaseHttp.h"

#include "services/SupabaseClient.h"
#include "services/SupabaseError.h"
#include "services/SupabaseSession.h"
#include "support/CannedHttpServer.h"
#include "support/FakeBackend.h"
#include "support/KeptSession.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"

#include <QJsonObject>

#include <chrono>
#include <random>
#include <set>

#include <gtest/gtest.h>

namespace {

using brivane::services::SupabaseClient;
using brivane::services::SupabaseConfig;
using brivane::services::SupabaseError;
using brivane::services::SupabaseHttp;
using brivane::services::SupabaseSession;
using brivane::test::CannedHttpServer;
using brivane::test::FakeBackend;
using brivane::test::MemorySecretStore;
using brivane::test::runTask;

SupabaseError signInError(SupabaseClient& client) {
    try {
        runTask(client.auth().signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("p")));
    } catch (const SupabaseError& error) {
        return error;
    }
    ADD_FAILURE() << "the sign-in succeeded";
    return SupabaseError(SupabaseError::Kind::Network, QString());
}

// A token answer as the auth service writes it.
const QByteArray kSessionJson =
    R"({"access_token":"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI1ZjJiIn0.c2ln","token_type":"bearer",)"
    R"("expires_in":3600,"expires_at":4102444800,"refresh_token":"v1.r3fr3sh",)"
    R"("user":{"id":"5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b","aud":"authenticated","role":"authenticated",)"
    R"("email":"a@b.c","app_metadata":{"provider":"email"},"user_metadata":{}}})";

// The ways Qt may notice a hang-up: after it has read all that came, or with the answer. Qt
// handles either in more than one way, by timing, so a case runs a few times each way. (After a
// hang-up with the answer Qt is for a while less likely to take the next cut answer for whole;
// the other way comes first.)
constexpr CannedHttpServer::HangUp kHangUps[] = {CannedHttpServer::HangUp::onceRead,
                                                 CannedHttpServer::HangUp::atOnce};
constexpr int kAttemptsPerHangUp = 4;

// The outcome of a sign-in: the session, or the error.
struct SignInOutcome {
    std::optional<SupabaseSession> session;
    std::optional<SupabaseError> error;
};

SignInOutcome signInAgainst(const CannedHttpServer& server,
                            std::chrono::milliseconds timeout = SupabaseConfig().timeout) {
    SupabaseConfig config{server.url(), QStringLiteral("key")};
    config.timeout = timeout;
    SupabaseClient client(config, std::make_shared<MemorySecretStore>());
    try {
        return {runTask(client.auth().signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("p"))), {}};
    } catch (const SupabaseError& error) {
        return {{}, error};
    }
}

TEST(SupabaseHttpErrorDetails, EveryServiceShapeGivesStatusCodeAndMessage) {
    struct Case {
        int status;
        const char* body;
        int expectedStatus;
        const char* code;
        const char* message;
    };
    // GIVEN the error bodies of auth (three generations), rest and storage, and non-JSON answers
    const std::vector<Case> cases{
        {400, R"({"code":"invalid_credentials","message":"Invalid login credentials"})", 400,
         "invalid_credentials", "Invalid login credentials"},
        {400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})", 400,
         "invalid_grant", "Invalid login credentials"},
        {400, R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})", 400,
         "invalid_credentials", "Invalid login credentials"},
        {406,
         R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,"message":"JSON object requested, multiple (or no) rows returned"})",
         406, "PGRST116", "JSON object requested, multiple (or no) rows returned"},
        {400,
         R"({"statusCode":"409","code":"ResourceAlreadyExists","error":"Duplicate","message":"The resource already exists"})",
         409, "ResourceAlreadyExists", "The resource already exists"},
        {400, R"({"statusCode":"404","error":"Bucket not found","message":"Bucket not found"})", 404, "",
         "Bucket not found"},
        {401, R"({"message":"Invalid API key"})", 401, "", "Invalid API key"},
        {502, "<html><body>Bad Gateway</body></html>", 502, "", "an answer that is not JSON"},
        {500, "", 500, "", "no details given"},
        {400, R"({"statusCode":"banana","message":"odd"})", 400, "", "odd"},
    };
    for (const Case& c : cases) {
        // WHEN the details are read
        const auto details = SupabaseHttp::errorDetails({c.status, QByteArray(c.body)});
        // THEN status (the body's for storage), code and message are as the service meant them
        EXPECT_EQ(details.status, c.expectedStatus) << c.body;
        EXPECT_EQ(details.code, QString::fromUtf8(c.code)) << c.body;
        EXPECT_EQ(details.message, QString::fromUtf8(c.message)) << c.body;
    }
}

} // namespace

TEST(SupabaseHttpTransport, RedirectsAndTransfersCutShortAreSaidAsSuch) {
    // GIVEN backends that send the request elsewhere, or break off an answer after its headers
    const struct {
        const char* name;
        QByteArray answer;
        SupabaseError::Kind kind;
        const char* says;
    } cases[] = {
        {"a redirect to another host",
         "HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.2:9/auth/v1/token\r\n"
         "Content-Length: 0\r\n\r\n",
         SupabaseError::Kind::Network, "redirected to another address; not followed"},
        {"a redirect to https on another host",
         "HTTP/1.1 301 Moved Permanently\r\nLocation: https://evil.example/auth/v1/token\r\n"
         "Content-Length: 0\r\n\r\n",
         SupabaseError::Kind::Network, "redirected to another address; not followed"},
        {"a redirect without a target", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n",
         SupabaseError::Kind::Network, "redirected to another address; not followed"},
        {"a whole session cut short of the length announced",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n" + kSessionJson,
         SupabaseError::Kind::Network, "broke off"},
        {"a refusal cut short of the length announced",
         "HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: 4000\r\n\r\n"
         R"({"code":"invalid_credentials","message":"Invalid login credentials"})",
         SupabaseError::Kind::Network, "broke off"},
    };
    for (const auto& c : cases) {
        for (const CannedHttpServer::HangUp hangUp : kHangUps) {
            CannedHttpServer server(c.answer, hangUp);
            for (int attempt = 0; attempt < kAttemptsPerHangUp; ++attempt) {
                // WHEN signing in against it
                const SignInOutcome outcome = signInAgainst(server);
                ASSERT_TRUE(outcome.error) << c.name << ": the sign-in succeeded";
                const SupabaseError& error = *outcome.error;

                // THEN it fails as what happened on the way, not as a refusal or an unreadable answer
                EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
                EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.says)))
                    << c.name << ": " << error.what();
                EXPECT_TRUE(error.message().contains(QStringLiteral("127.0.0.1")))
                    << c.name << ": " << error.what();
            }
        }
    }
}

TEST(SupabaseHttpTransport, AnAnswerCutAnywhereIsNeverTakenForAShorterOne) {
    // GIVEN a token answer framed by its length or in chunks, and a backend that hangs up after
    // some of its bytes: at every boundary of its parts (each side of it) and at random places
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const QByteArray sized =
        head + "Content-Length: " + QByteArray::number(kSessionJson.size()) + "\r\n\r\n" + kSessionJson;
    QByteArray chunked = head + "Transfer-Encoding: chunked\r\n\r\n";
    std::vector<qsizetype> chunkedBoundaries;
    for (const QByteArray& piece :
         {kSessionJson.left(40), kSessionJson.mid(40, 100), kSessionJson.mid(140)}) {
        chunked += QByteArray::number(piece.size(), 16) + "\r\n";
        chunkedBoundaries.push_back(chunked.size());
        chunked += piece;
        chunkedBoundaries.push_back(chunked.size());
        chunked += "\r\n";
        chunkedBoundaries.push_back(chunked.size());
    }
    // All of the JSON object is in once the last piece is.
    const qsizetype chunkedWholeFrom = chunkedBoundaries.back() - 2;
    chunked += "0\r\n\r\n";
    const struct {
        const char* framing;
        QByteArray answer;
        std::vector<qsizetype> boundaries;
        qsizetype wholeFrom; // cuts at or past this many bytes leave the whole object with the client
    } framings[] = {
        {"length", sized, {}, sized.size()},
        {"chunked", chunked, chunkedBoundaries, chunkedWholeFrom},
    };
    std::mt19937 random(20240611);
    for (const auto& framing : framings) {
        const qsizetype headersEnd = framing.answer.indexOf("\r\n\r\n") + 4;
        std::set<qsizetype> cuts{1, framing.answer.size()};
        std::vector<qsizetype> boundaries = framing.boundaries;
        boundaries.insert(boundaries.end(),
                          {framing.answer.indexOf("\r\n") + 2, headersEnd, framing.wholeFrom});
        for (const qsizetype boundary : boundaries) {
            for (const qsizetype cut : {boundary - 1, boundary, boundary + 1}) {
                if (cut >= 1 && cut <= framing.answer.size()) {
                    cuts.insert(cut);
                }
            }
        }
        std::uniform_int_distribution<qsizetype> anywhere(1, framing.answer.size() - 1);
        for (int i = 0; i < 60; ++i) {
            cuts.insert(anywhere(random));
        }
        for (const CannedHttpServer::HangUp hangUp : kHangUps) {
            for (const qsizetype cut : cuts) {
                CannedHttpServer server(framing.answer.left(cut), hangUp);

                // WHEN signing in against it (Qt at times waits for more after a cut: a short
                // wait turns that into a timeout, itself a failed sign-in)
                const bool whole = cut == framing.answer.size();
                const SignInOutcome outcome =
                    signInAgainst(server, whole ? SupabaseConfig().timeout : std::chrono::seconds(2));

                // THEN a cut answer fails as a broken transfer or as unreadable; only all of the
                // JSON object gives a session, and then the one that was sent. (Qt never tells
                // whether the end of a chunked answer came: a hang-up after the last byte of the
                // object leaves nothing to tell, and nothing is missing.)
                const std::string where =
                    std::string(framing.framing) + ", cut after " + std::to_string(cut) + " of " +
                    std::to_string(framing.answer.size()) + " bytes" +
                    (hangUp == CannedHttpServer::HangUp::atOnce ? ", at once" : ", once read");
                if (outcome.session) {
                    EXPECT_GE(cut, framing.wholeFrom) << where;
                    EXPECT_EQ(outcome.session->accessToken,
                              QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI1ZjJiIn0.c2ln"))
                        << where;
                    EXPECT_EQ(outcome.session->userId, QStringLiteral("5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b"))
                        << where;
                    continue;
                }
                const SupabaseError& error = *outcome.error;
                EXPECT_FALSE(whole) << where << ": " << error.what();
                const bool brokeOff = error.message().contains(QStringLiteral("broke off"));
                switch (error.kind()) {
                case SupabaseError::Kind::Network:
                case SupabaseError::Kind::Timeout:
                    // Once the headers are in, the status is known: the answer broke off, and a
                    // wait that ran out says how long nothing came (not Qt's "canceled").
                    EXPECT_EQ(brokeOff, cut >= headersEnd) << where << ": " << error.what();
                    if (brokeOff && error.kind() == SupabaseError::Kind::Timeout) {
                        EXPECT_TRUE(error.message().contains(QStringLiteral("nothing more came for 2 s")))
                            << where << ": " << error.what();
                    }
                    break;
                case SupabaseError::Kind::InvalidResponse:
                    // Only a chunked answer, which announces no length, can be read short.
                    EXPECT_EQ(framing.answer, chunked) << where << ": " << error.what();
                    break;
                default:
                    ADD_FAILURE() << where << ": " << error.what();
                }
            }
        }
    }
}

TEST(SupabaseHttpHeaders, AKeyThatCouldSplitTheRequestIsRefusedAndNothingIsSent) {
    // GIVEN anonymous keys holding a line break, another control character or a blank
    FakeBackend fake;
    fake.addUser({"5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b", "alice@example.com", "pw"});
    for (const QString& key :
         {fake.anonKey() + QStringLiteral("\r\nX-Injected: from-the-key"), QStringLiteral("anon\nkey"),
          QStringLiteral("anon\x01key"), QStringLiteral("anon key"), QStringLiteral("anon\u0085key")}) {
        const SupabaseConfig config{fake.url(), key};

        // WHEN the program asks whether the backend is usable, and signs in anyway
        SupabaseClient client(config, std::make_shared<MemorySecretStore>());
        const SupabaseError error = signInError(client);

        // THEN it is not configured, the message names the setting, and no request left
        EXPECT_FALSE(config.isConfigured());
        EXPECT_EQ(error.kind(), SupabaseError::Kind::NotConfigured) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("BRIVANE_SUPABASE_ANON_KEY"))) << error.what();
        EXPECT_TRUE(fake.requests().empty());
    }
}

TEST(SupabaseHttpHeaders, ATokenThatCouldSplitTheRequestIsRefusedAndNothingIsSent) {
    // GIVEN a kept session whose access token holds CR LF
    FakeBackend fake;
    const SupabaseConfig config{fake.url(), fake.anonKey()};
    auto secrets = std::make_shared<MemorySecretStore>();
    brivane::test::keepSession(*secrets, config, QStringLiteral("token\r\nX-Injected: from-the-token"),
                               QStringLiteral("5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b"));
    SupabaseClient client(config, secrets);

    // WHEN a row is saved with it
    try {
        runTask(client.rest().insertReturningSingle(QStringLiteral("user_entries"), QJsonObject{},
                                                    QStringLiteral("id")));
        ADD_FAILURE() << "the row was sent";
    } catch (const SupabaseError& error) {
        // THEN it is refused here with a message that says what to do, and nothing reached the backend
        EXPECT_EQ(error.kind(), SupabaseError::Kind::InvalidRequest) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("sign in again"))) << error.what();
        EXPECT_FALSE(error.message().contains(QStringLiteral("X-Injected"))) << error.what();
    }
    EXPECT_TRUE(fake.requests().empty());
}
