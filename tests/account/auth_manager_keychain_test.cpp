// The kept session in the real keychain: it outlives a restart and sign-out removes it. Runs
// inside dbus-run-session with an unlocked gnome-keyring (scripts/with-keyring.sh).
#include "account/AuthManager.h"
#include "platform/Keychain.h"
#include "services/SupabaseClient.h"
#include "services/SupabaseError.h"
#include "support/FakeBackend.h"
#include "support/RunTask.h"
#include "support/TestAccounts.h"

#include <gtest/gtest.h>

namespace {

using brivane::account::AuthManager;
using brivane::platform::Keychain;
using brivane::services::SupabaseClient;
using brivane::services::SupabaseConfig;
using brivane::services::SupabaseError;
using brivane::test::FakeBackend;
using brivane::test::runTask;
using brivane::test::TestAccounts;

TEST(AuthManagerKeychain, TheSessionSurvivesARestartUntilSignOut) {
    if (!Keychain::sessionBusAvailable()) {
        GTEST_SKIP() << "no session bus: run the tests inside dbus-run-session with scripts/with-keyring.sh";
    }
    // GIVEN a backend and a program run that signs in, keeping the session in the keychain
    FakeBackend fake;
    fake.addUser(TestAccounts::kAlice);
    const SupabaseConfig config{fake.url(), fake.anonKey()};
    {
        AuthManager firstRun(std::make_shared<SupabaseClient>(config));
        runTask(firstRun.signIn(TestAccounts::email(TestAccounts::kAlice),
                                TestAccounts::password(TestAccounts::kAlice)));
    }
    const auto kept = runTask(Keychain().read(config.sessionItemName()));
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->contains(QStringLiteral("\"pw\""))); // the password is never kept

    // WHEN the program starts again and looks up the session
    AuthManager secondRun(std::make_shared<SupabaseClient>(config));
    const auto user = runTask(secondRun.loadCurrentUser());

    // THEN Alice is signed in again
    EXPECT_EQ(user.uid, QStringLiteral("5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B"));

    // AND after signing out, a third run finds no session and the keychain item is gone
    runTask(secondRun.signOut());
    AuthManager thirdRun(std::make_shared<SupabaseClient>(config));
    EXPECT_THROW(runTask(thirdRun.loadCurrentUser()), SupabaseError);
    EXPECT_EQ(runTask(Keychain().read(config.sessionItemName())), std::nullopt);
}

} // namespace
