// Without a reachable session bus the keychain answers at once as "no item" instead of hanging,
// and a desktop notification fails at once; neither starts a bus of its own.
// (Its own executable: a process that has already reached a bus keeps that connection. A sign-in
// without a bus: tests/services/supabase_session_without_bus_test.cpp.)
#include "platform/DesktopNotifier.h"
#include "platform/Keychain.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

namespace {

using brivane::platform::Keychain;
using brivane::test::runTask;

TEST(KeychainWithoutBus, EveryCallFailsFastAsNoItem) {
    // GIVEN a session bus address where nothing listens
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brivane-test-bus");
    Keychain keychain(QStringLiteral("app.brivane.Brivane.tests"));

    // WHEN reading, writing and deleting / THEN none and false, and the calls return
    EXPECT_EQ(runTask(keychain.read(QStringLiteral("item"))), std::nullopt);
    EXPECT_FALSE(runTask(keychain.write(QStringLiteral("item"), QStringLiteral("secret"))));
    EXPECT_FALSE(runTask(keychain.remove(QStringLiteral("item"))));
}

TEST(KeychainWithoutBus, NoAddressAndNoUserBusMeansNoBus) {
    // GIVEN neither an address nor a per-user bus socket (a bus would otherwise be autolaunched)
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", "/nonexistent/brivane-runtime");

    // WHEN asked / THEN no bus, and a read answers none at once
    EXPECT_FALSE(Keychain::sessionBusAvailable());
    EXPECT_EQ(runTask(Keychain().read(QStringLiteral("item"))), std::nullopt);
}

TEST(KeychainWithoutBus, ANotificationWithoutAnyBusFailsAtOnce) {
    // GIVEN neither an address nor a per-user bus socket
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", "/nonexistent/brivane-runtime");
    brivane::platform::DesktopNotifier notifier(QStringLiteral("org.freedesktop.Notifications"));
    QStringList failures;
    QObject::connect(&notifier, &brivane::platform::DesktopNotifier::failed,
                     [&](const QString& why) { failures << why; });

    // WHEN a notification is sent / THEN it fails at once, saying there is no bus
    EXPECT_FALSE(notifier.notify(QStringLiteral("Summary"), QStringLiteral("Body")));
    EXPECT_EQ(failures, QStringList{QStringLiteral("no session bus")});
}

} // namespace
