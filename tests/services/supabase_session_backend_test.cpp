// A kept session goes only to the backend that issued it: started against another backend address,
// the program finds no session there, sends none of its tokens, and leaves the kept item alone.
#include "services/SupabaseClient.h"
#include "services/SupabaseError.h"
#include "support/FakeBackend.h"
#include "support/KeptSession.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"
#include "support/TestAccounts.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <vector>

namespace {

using brivane::services::SupabaseClient;
using brivane::services::SupabaseConfig;
using brivane::services::SupabaseError;
using brivane::services::SupabaseSession;
using brivane::test::FakeBackend;
using brivane::test::MemorySecretStore;
using brivane::test::runTask;
using brivane::test::TestAccounts;

// The kind of error a session lookup ends with, or none when it found a session.
std::optional<SupabaseError::Kind> lookupFailure(SupabaseClient& client) {
    try {
        runTask(client.auth().session());
    } catch (const SupabaseError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// Whether any request that reached `backend` carries `secret` in a header or its body.
bool reached(const FakeBackend& backend, const QString& secret) {
    const std::string text = secret.toStdString();
    for (const auto& request : backend.requests()) {
        for (const auto& [name, value] : request.headers) {
            if (value.find(text) != std::string::npos) {
                return true;
            }
        }
        if (request.body.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

class SupabaseSessionBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        first.addUser(TestAccounts::kAlice);
        second.addUser(TestAccounts::kAlice);
    }

    // A new run of the program against `backend`, with the one keyring.
    std::unique_ptr<SupabaseClient> startWith(const FakeBackend& backend) {
        return std::make_unique<SupabaseClient>(SupabaseConfig{backend.url(), backend.anonKey()}, secrets);
    }
    SupabaseSession signInAt(SupabaseClient& client) {
        return runTask(client.auth().signInWithPassword(TestAccounts::email(TestAccounts::kAlice),
                                                        TestAccounts::password(TestAccounts::kAlice)));
    }
    std::optional<QString> keptItem(const SupabaseClient& client) const {
        return secrets->item(client.config().sessionItemName());
    }

    FakeBackend first;
    FakeBackend second;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
};

} // namespace

TEST_F(SupabaseSessionBackendTest, ASessionKeptAtOneAddressIsNotSentToAnotherAtStart) {
    // GIVEN a session kept after signing in at http://127.0.0.1:PA, about to run out
    first.setTokenLifetime(std::chrono::seconds(10));
    auto atFirst = startWith(first);
    const SupabaseSession session = signInAt(*atFirst);
    const std::optional<QString> kept = keptItem(*atFirst);
    ASSERT_TRUE(kept.has_value());

    // WHEN the program starts again with the backend at http://127.0.0.1:PB (the same keychain item)
    auto atSecond = startWith(second);
    ASSERT_EQ(atSecond->config().sessionItemName(), atFirst->config().sessionItemName());

    // THEN nobody is signed in there, and the other server got nothing at all
    EXPECT_EQ(lookupFailure(*atSecond), SupabaseError::Kind::NoSession);
    EXPECT_TRUE(second.requests().empty());

    // WHEN that run stores a row, uploads and signs out
    try {
        runTask(atSecond->rest().insertReturningSingle(QStringLiteral("user_entries"),
                                                       QJsonObject{{"user_id", TestAccounts::kAliceUid}},
                                                       QStringLiteral("id")));
    } catch (const SupabaseError&) {
        // refused: nobody is signed in there
    }
    runTask(atSecond->auth().signOut());

    // THEN none of the session's tokens reached the other server, and the kept session is untouched
    EXPECT_FALSE(reached(second, session.accessToken));
    EXPECT_FALSE(reached(second, session.refreshToken));
    EXPECT_EQ(keptItem(*atSecond), kept);

    // AND a later start with the first address still finds it and renews it there
    auto again = startWith(first);
    EXPECT_EQ(lookupFailure(*again), std::nullopt);
    EXPECT_EQ(first.requestsTo("POST /auth/v1/token").size(), 2U);
}

TEST_F(SupabaseSessionBackendTest, HostsWithTheSameFirstLabelKeepTheirSessionsApart) {
    // GIVEN a session kept for https://api.a.example, valid for an hour
    const SupabaseConfig a{QStringLiteral("https://api.a.example"), QStringLiteral("key")};
    const SupabaseConfig b{QStringLiteral("https://api.b.example"), QStringLiteral("key")};
    ASSERT_EQ(a.sessionItemName(), b.sessionItemName());
    brivane::test::keepSession(*secrets, a, QStringLiteral("access-a"),
                               QString::fromStdString(TestAccounts::kAlice.id));

    // WHEN the program runs against each address
    SupabaseClient atA(a, secrets);
    SupabaseClient atB(b, secrets);

    // THEN only the issuing one has it
    EXPECT_EQ(lookupFailure(atA), std::nullopt);
    EXPECT_EQ(lookupFailure(atB), SupabaseError::Kind::NoSession);
}

// A session as an earlier version kept it: without the address of the backend that issued it.
QString keptBeforeAddresses(const std::string& accessToken) {
    const QJsonObject old{{"access_token", QString::fromStdString(accessToken)},
                          {"refresh_token", "refresh-old"},
                          {"expires_at", static_cast<double>(QDateTime::currentSecsSinceEpoch() + 10)},
                          {"user", QJsonObject{{"id", QString::fromStdString(TestAccounts::kAlice.id)}}}};
    return QString::fromUtf8(QJsonDocument(old).toJson(QJsonDocument::Compact));
}

TEST_F(SupabaseSessionBackendTest, ASessionKeptBeforeWhoseTokenNamesThisBackendKeepsWorking) {
    // GIVEN a session about to run out, kept as an earlier version kept it (without the backend's
    // address); its access token names the first backend as its issuer
    first.setTokenLifetime(std::chrono::seconds(10));
    auto atFirst = startWith(first);
    signInAt(*atFirst);
    QJsonObject old = QJsonDocument::fromJson(keptItem(*atFirst).value_or(QString()).toUtf8()).object();
    ASSERT_TRUE(old.contains(brivane::services::SupabaseSessionStore::kIssuerKey));
    old.remove(brivane::services::SupabaseSessionStore::kIssuerKey);
    secrets->setItem(atFirst->config().sessionItemName(),
                     QString::fromUtf8(QJsonDocument(old).toJson(QJsonDocument::Compact)));

    // WHEN the program starts again with that backend and looks the session up
    auto again = startWith(first);
    // THEN the user is still signed in: the session was renewed there
    EXPECT_EQ(lookupFailure(*again), std::nullopt);
    EXPECT_EQ(first.requestsTo("POST /auth/v1/token").size(), 2U);

    // AND the renewed session says where it came from, so another backend never finds it
    const std::optional<QString> renewed = keptItem(*again);
    ASSERT_TRUE(renewed.has_value());
    EXPECT_EQ(QJsonDocument::fromJson(renewed->toUtf8())
                  .object()
                  .value(brivane::services::SupabaseSessionStore::kIssuerKey)
                  .toString(),
              again->config().sessionIssuer());
    EXPECT_EQ(lookupFailure(*startWith(second)), SupabaseError::Kind::NoSession);
    EXPECT_TRUE(second.requests().empty());
}

TEST_F(SupabaseSessionBackendTest, ASessionKeptBeforeIsNotSentToABackendItsTokenDoesNotName) {
    struct Case {
        const char* what;
        std::string accessToken;
    };
    const std::vector<Case> cases{
        {"a token the other backend issued",
         second.issueAccessToken(TestAccounts::kAlice.id, std::chrono::seconds(10))},
        {"a token that is no JWT", "opaque-access-token"},
        {"a JWT naming no issuer", "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.c2ln"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // GIVEN a session kept by an earlier version whose token does not name the first backend
        auto client = startWith(first);
        const QString oldItem = keptBeforeAddresses(c.accessToken);
        secrets->setItem(client->config().sessionItemName(), oldItem);
        const std::size_t requestsBefore = first.requests().size();

        // WHEN the program, started with the first backend, looks it up and signs out
        EXPECT_EQ(lookupFailure(*client), SupabaseError::Kind::NoSession);
        runTask(client->auth().signOut());

        // THEN nothing was sent, and the item is still there
        EXPECT_EQ(first.requests().size(), requestsBefore);
        EXPECT_EQ(keptItem(*client), oldItem);

        // AND signing in replaces it with a session that a later start finds
        signInAt(*client);
        EXPECT_NE(keptItem(*client), oldItem);
        EXPECT_EQ(lookupFailure(*startWith(first)), std::nullopt);
    }
}

TEST_F(SupabaseSessionBackendTest, ASignInAnswerCannotNameTheBackendItsSessionIsKeptFor) {
    // GIVEN a backend whose token answer claims to come from another address
    const std::string access = first.issueAccessToken(TestAccounts::kAlice.id, std::chrono::hours(1));
    const QJsonObject answer{{"access_token", QString::fromStdString(access)},
                             {"token_type", "bearer"},
                             {"expires_in", 3600},
                             {"refresh_token", "refresh-claimed"},
                             {"user", QJsonObject{{"id", QString::fromStdString(TestAccounts::kAlice.id)}}},
                             {brivane::services::SupabaseSessionStore::kIssuerKey, second.url()}};
    first.scriptNext("POST /auth/v1/token", {200, QJsonDocument(answer).toJson().toStdString()});

    // WHEN signing in there
    auto client = startWith(first);
    signInAt(*client);

    // THEN the session is kept for the backend that gave it, and only that one finds it
    EXPECT_EQ(lookupFailure(*startWith(first)), std::nullopt);
    EXPECT_EQ(lookupFailure(*startWith(second)), SupabaseError::Kind::NoSession);
}
