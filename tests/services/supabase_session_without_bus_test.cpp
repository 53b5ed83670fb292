// A sign-in with the real keychain layer and no reachable session bus: it holds for the run, and
// one line says the session could not be kept. (Its own executable: a process that has already
// reached a bus keeps that connection.)
#include "services/SupabaseClient.h"
#include "support/FakeBackend.h"
#include "support/RecordingLogSink.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

namespace {

using brivane::test::runTask;

TEST(SessionWithoutBus, SignInStillWorksForTheRunAndSaysTheSessionIsNotKept) {
    // GIVEN no reachable bus and a backend
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brivane-test-bus");
    brivane::test::FakeBackend fake;
    fake.addUser({"5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b", "alice@example.com", "pw"});
    brivane::services::SupabaseClient client(brivane::services::SupabaseConfig{fake.url(), fake.anonKey()});
    auto log = brivane::test::RecordingLogSink::attach();

    // WHEN signing in with the real keychain layer
    runTask(client.auth().signInWithPassword(QStringLiteral("alice@example.com"), QStringLiteral("pw")));

    // THEN the session holds for this run and one line says it could not be kept
    EXPECT_EQ(runTask(client.auth().session()).userId,
              QStringLiteral("5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b"));
    EXPECT_EQ(log->linesContaining("could not be kept in the keychain").size(), 1U);
}

} // namespace
