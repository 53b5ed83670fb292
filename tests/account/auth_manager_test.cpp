// AuthManager over the loopback fake backend: the signed-in user, the order of the subject against
// currentUser, failures that change nothing, and the keychain being unavailable.
#include "account/AuthManager.h"
#include "services/SupabaseClient.h"
#include "services/SupabaseError.h"
#include "support/FakeBackend.h"
#include "support/MemorySecretStore.h"
#include "support/RecordingLogSink.h"
#include "support/RunTask.h"
#include "support/TestAccounts.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using brivane::account::AppUser;
using brivane::account::AuthManager;
using brivane::services::SupabaseClient;
using brivane::services::SupabaseConfig;
using brivane::services::SupabaseError;
using brivane::test::FakeBackend;
using brivane::test::MemorySecretStore;
using brivane::test::runTask;

const FakeBackend::User& kAlice = brivane::test::TestAccounts::kAlice;
const FakeBackend::User& kBob = brivane::test::TestAccounts::kBob;
const QString& kAliceUid = brivane::test::TestAccounts::kAliceUid;
const QString& kBobUid = brivane::test::TestAccounts::kBobUid;

class AuthManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fake.addUser(kAlice);
        fake.addUser(kBob);
        SupabaseConfig config{fake.url(), fake.anonKey()};
        client = std::make_shared<SupabaseClient>(config, secrets);
        manager = std::make_unique<AuthManager>(client);
        QObject::connect(manager.get(), &AuthManager::currentUserSubject, manager.get(),
                         [this](const std::optional<AppUser>& user) {
                             sent.push_back(user);
                             seenDuringDelivery.push_back(manager->currentUser());
                         });
    }

    AppUser signIn(const FakeBackend::User& user) {
        return runTask(
            manager->signIn(QString::fromStdString(*user.email), QString::fromStdString(user.password)));
    }

    FakeBackend fake;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<SupabaseClient> client;
    std::unique_ptr<AuthManager> manager;
    std::vector<std::optional<AppUser>> sent;
    std::vector<std::optional<AppUser>> seenDuringDelivery;
};

TEST_F(AuthManagerTest, SignInSendsTheUserBeforeMakingItCurrent) {
    // GIVEN nobody signed in
    // WHEN Alice signs in
    const AppUser user = signIn(kAlice);

    // THEN she is returned with the upper-case uid, sent once, and current afterwards
    EXPECT_EQ(user, (AppUser{kAliceUid, QStringLiteral("alice@example.com")}));
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0], user);
    EXPECT_EQ(manager->currentUser(), user);
    // AND a subscriber reading currentUser during delivery still saw nobody
    EXPECT_EQ(seenDuringDelivery[0], std::nullopt);
}

TEST_F(AuthManagerTest, SignInWhileAnotherUserIsCurrentReplacesHerAfterSending) {
    // GIVEN Alice is signed in
    signIn(kAlice);

    // WHEN Bob signs in
    signIn(kBob);

    // THEN Bob is sent while Alice is still current, then Bob is current
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[1]->uid, kBobUid);
    EXPECT_EQ(seenDuringDelivery[1]->uid, kAliceUid);
    EXPECT_EQ(manager->currentUser()->uid, kBobUid);
}

TEST_F(AuthManagerTest, WrongPasswordInEveryErrorShapeThrowsAndChangesNothing) {
    // GIVEN Alice signed in, and the three shapes in which servers refuse credentials
    signIn(kAlice);
    sent.clear();
    const std::vector<std::pair<std::string, QString>> refusals{
        {R"({"code":"invalid_credentials","message":"Invalid login credentials"})",
         QStringLiteral("Invalid login credentials")},
        {R"({"error":"invalid_grant","error_description":"Invalid login credentials"})",
         QStringLiteral("invalid_grant")},
        {R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})",
         QStringLiteral("invalid_credentials")},
    };
    for (const auto& [body, expected] : refusals) {
        fake.scriptNext("POST /auth/v1/token", {400, body});

        // WHEN a sign-in is refused
        try {
            runTask(manager->signIn(QStringLiteral("bob@example.com"), QStringLiteral("wrong")));
            ADD_FAILURE() << "a refused sign-in returned a user";
        } catch (const SupabaseError& error) {
            // THEN the caller gets a readable error naming the refusal
            EXPECT_EQ(error.kind(), SupabaseError::Kind::Refused);
            EXPECT_EQ(error.httpStatus(), 400);
            EXPECT_TRUE(error.message().contains(expected)) << error.what();
            EXPECT_TRUE(error.message().contains(QStringLiteral("Invalid login credentials")))
                << error.what();
        }
    }
    // AND nothing was sent and Alice stays current
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(manager->currentUser()->uid, kAliceUid);
}

TEST_F(AuthManagerTest, CredentialsGoAsJsonExactlyAsTyped) {
    // GIVEN a user whose e-mail and password hold quotes, backslashes, blanks and non-ASCII text
    const FakeBackend::User odd{"11111111-2222-4333-8444-555555555555", " o\"dd\\@exämple.com ",
                                "p\"a&s=s\n wörd{}"};
    fake.addUser(odd);

    // WHEN signing in with them untrimmed
    const AppUser user = signIn(odd);

    // THEN the backend matched them exactly
    EXPECT_EQ(user.uid, QStringLiteral("11111111-2222-4333-8444-555555555555"));
    const auto requests = fake.requestsTo("POST /auth/v1/token");
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].query, "grant_type=password");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("apikey"), fake.anonKey().toStdString());
}

TEST_F(AuthManagerTest, LoadCurrentUserFindsTheKeptSessionAndSendsNothing) {
    // GIVEN Alice signed in on an earlier run (her session is in the keychain)
    signIn(kAlice);
    sent.clear();
    auto nextRun = std::make_unique<AuthManager>(std::make_shared<SupabaseClient>(client->config(), secrets));
    int sentOnNextRun = 0;
    QObject::connect(nextRun.get(), &AuthManager::currentUserSubject, [&] { ++sentOnNextRun; });

    // WHEN the next run looks up the session
    const AppUser user = runTask(nextRun->loadCurrentUser());

    // THEN it is Alice, current, and nothing was sent
    EXPECT_EQ(user.uid, kAliceUid);
    EXPECT_EQ(nextRun->currentUser(), user);
    EXPECT_EQ(sentOnNextRun, 0);
}

TEST_F(AuthManagerTest, FailedLookupKeepsTheUserSetEarlier) {
    // GIVEN Alice current, then her session is ended on the server and runs out locally
    fake.setTokenLifetime(std::chrono::seconds(5)); // inside the 30 s margin: the next lookup renews
    signIn(kAlice);
    fake.endAllSessions();

    // WHEN the lookup fails
    try {
        runTask(manager->loadCurrentUser());
        ADD_FAILURE() << "an ended session was found";
    } catch (const SupabaseError& error) {
        EXPECT_EQ(error.kind(), SupabaseError::Kind::NoSession) << error.what();
    }

    // THEN Alice is still current for this run, but the kept session is gone
    EXPECT_EQ(manager->currentUser()->uid, kAliceUid);
    EXPECT_FALSE(secrets->item(client->config().sessionItemName()).has_value());
}

TEST_F(AuthManagerTest, LookupWithoutAnySessionThrows) {
    // GIVEN no kept session
    // WHEN looking it up / THEN it throws "nobody signed in" and nobody is current
    EXPECT_THROW(runTask(manager->loadCurrentUser()), SupabaseError);
    EXPECT_EQ(manager->currentUser(), std::nullopt);
}

TEST_F(AuthManagerTest, SignOutSendsNoneWhileTheUserIsStillCurrent) {
    // GIVEN Alice signed in
    signIn(kAlice);

    // WHEN she signs out
    runTask(manager->signOut());

    // THEN none is sent while she is still current, then nobody is current and no session is kept
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[1], std::nullopt);
    EXPECT_EQ(seenDuringDelivery[1]->uid, kAliceUid);
    EXPECT_EQ(manager->currentUser(), std::nullopt);
    EXPECT_THROW(runTask(manager->loadCurrentUser()), SupabaseError);
    EXPECT_EQ(fake.requestsTo("POST /auth/v1/logout").at(0).query, "scope=global");
}

TEST_F(AuthManagerTest, SignOutEndsTheSessionHereEvenWhenTheServerFails) {
    // GIVEN Alice signed in, and the server failing the logout; or her kept session refused when renewed
    // in a shape without a known code (so that before, every later sign-out threw)
    for (const bool refusedRenewal : {false, true}) {
        fake.setTokenLifetime(std::chrono::seconds(refusedRenewal ? 10 : 3600));
        signIn(kAlice);
        sent.clear();
        auto log = brivane::test::RecordingLogSink::attach();
        if (refusedRenewal) {
            fake.scriptNext("POST /auth/v1/token",
                            {400, R"({"code":400,"msg":"Invalid Refresh Token: Already Used"})"});
        } else {
            fake.scriptNext("POST /auth/v1/logout", {500, R"({"code":500,"msg":"Internal Server Error"})"});
        }

        // WHEN she signs out
        EXPECT_NO_THROW(runTask(manager->signOut())) << refusedRenewal;

        // THEN none is sent, nobody is current, no session is kept, and a server failure is logged as an
        // error
        ASSERT_EQ(sent.size(), 1U) << refusedRenewal;
        EXPECT_EQ(sent[0], std::nullopt);
        EXPECT_EQ(manager->currentUser(), std::nullopt);
        EXPECT_THROW(runTask(manager->loadCurrentUser()), SupabaseError);
        if (!refusedRenewal) {
            bool logged = false;
            for (const auto& [line, level] : log->lines()) {
                logged = logged || (level == brivane::logger::Level::error &&
                                    line.find("Sign-out") != std::string::npos &&
                                    line.find("Internal Server Error") != std::string::npos);
            }
            EXPECT_TRUE(logged);
        }
    }
}

TEST_F(AuthManagerTest, UserWithoutEmailHasNoEmail) {
    // GIVEN a kept session of a backend user whose record has no e-mail (a phone sign-up)
    const std::string access =
        fake.issueAccessToken("abcdefab-cdef-4abc-8def-abcdefabcdef", std::chrono::hours(1));
    const qint64 expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;
    secrets->setItem(
        client->config().sessionItemName(),
        QStringLiteral(
            R"({"access_token":"%1","token_type":"bearer","expires_in":3600,"expires_at":%2,)"
            R"("refresh_token":"r1","user":{"id":"abcdefab-cdef-4abc-8def-abcdefabcdef","email":""},)"
            R"("brivane_issuer":"%3"})")
            .arg(QString::fromStdString(access))
            .arg(expiresAt)
            .arg(client->config().sessionIssuer()));

    // WHEN the session is looked up
    const AppUser user = runTask(manager->loadCurrentUser());

    // THEN the user has no e-mail and the uid is upper-case UUID text
    EXPECT_EQ(user.email, std::nullopt);
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(uuid.match(user.uid).hasMatch()) << user.uid.toStdString();
}

TEST(AuthManagerUid, BackendIdsBecomeUpperCaseUuidTextAndNothingElseIsAUserId) {
    // GIVEN ids as the backend writes them, and texts that are not exactly a UUID
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b"),
         QStringLiteral("5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B")},
        {QStringLiteral("5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B"),
         QStringLiteral("5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B")},
        {QStringLiteral("{5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b}"), std::nullopt},
        {QStringLiteral("5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b\n[forged]"), std::nullopt},
        {QStringLiteral("5f2b1c3e"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [backend, expected] : cases) {
        // WHEN converted / THEN upper-case, 36 characters, or no user id at all
        EXPECT_EQ(AuthManager::uidText(backend), expected) << backend.toStdString();
    }
}

TEST_F(AuthManagerTest, AForgedUserIdSignsNobodyInAndSendsNothing) {
    // GIVEN a backend that hands out a user id with a forged log record and terminal escapes
    fake.addUser({"5f2b1c3e\n[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged record\x1b[2J",
                  "mallory@example.com", "pw"});
    signIn(kAlice);
    sent.clear();

    // WHEN that user signs in / THEN it fails, nothing is sent, and Alice stays the current user
    EXPECT_THROW(runTask(manager->signIn(QStringLiteral("mallory@example.com"), QStringLiteral("pw"))),
                 SupabaseError);
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(manager->currentUser().has_value());
    EXPECT_EQ(manager->currentUser()->uid, kAliceUid);
}

TEST_F(AuthManagerTest, SignInWithoutKeychainWorksForTheRunAndSaysSo) {
    // GIVEN a keychain that cannot be reached
    secrets->setAvailable(false);
    auto log = brivane::test::RecordingLogSink::attach();

    // WHEN Alice signs in
    const AppUser user = signIn(kAlice);

    // THEN she is signed in for this run, the lookup finds her, and a log line says the session was not kept
    EXPECT_EQ(user.uid, kAliceUid);
    EXPECT_EQ(runTask(manager->loadCurrentUser()).uid, kAliceUid);
    EXPECT_EQ(log->linesContaining("could not be kept in the keychain").size(), 1U);
}

TEST_F(AuthManagerTest, NoSecretEverReachesTheLog) {
    // GIVEN a log that records everything
    auto log = brivane::test::RecordingLogSink::attach();
    secrets->setAvailable(false);

    // WHEN signing in, looking up, and failing once
    signIn(kAlice);
    runTask(manager->loadCurrentUser());
    EXPECT_THROW(
        runTask(manager->signIn(QStringLiteral("alice@example.com"), QStringLiteral("hunter2-secret"))),
        SupabaseError);

    // THEN no password or token appears in any line
    const auto session = runTask(client->auth().session());
    const std::string token = session.accessToken.toStdString();
    const std::string refresh = session.refreshToken.toStdString();
    for (const auto& [line, level] : log->lines()) {
        EXPECT_EQ(line.find("correct horse"), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter2-secret"), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(refresh), std::string::npos) << line;
    }
}

TEST(AuthManagerUnconfigured, EveryOperationSaysTheBackendIsNotConfigured) {
    // GIVEN no backend address or key
    AuthManager manager(
        std::make_shared<SupabaseClient>(SupabaseConfig{}, std::make_shared<MemorySecretStore>()));

    // WHEN each operation runs / THEN it throws NotConfigured with a readable message
    const auto expectNotConfigured = [](auto task) {
        try {
            runTask(std::move(task));
            ADD_FAILURE() << "an unconfigured backend answered";
        } catch (const SupabaseError& error) {
            EXPECT_EQ(error.kind(), SupabaseError::Kind::NotConfigured);
            EXPECT_TRUE(error.message().contains(QStringLiteral("not configured"))) << error.what();
        }
    };
    expectNotConfigured(manager.signIn(QStringLiteral("a@b.c"), QStringLiteral("x")));
    expectNotConfigured(manager.loadCurrentUser());
    expectNotConfigured(manager.signOut());
    EXPECT_EQ(manager.currentUser(), std::nullopt);
}

TEST_F(AuthManagerTest, CurrentUserCanBeReadFromAnotherThreadWhileItChanges) {
    // GIVEN a thread reading currentUser without pause
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            const auto user = manager->currentUser();
            if (user && user->uid != kAliceUid && user->uid != kBobUid) {
                ++torn;
            }
        }
    });

    // WHEN users sign in and out on the main thread
    for (int round = 0; round < 5; ++round) {
        signIn(round % 2 == 0 ? kAlice : kBob);
        runTask(manager->signOut());
    }
    stop = true;
    reader.join();

    // THEN every read saw a whole user or none
    EXPECT_EQ(torn, 0);
}

} // namespace
