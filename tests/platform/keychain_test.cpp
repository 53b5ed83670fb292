// The keychain layer against a real Secret Service (the test command runs inside dbus-run-session
// with an unlocked gnome-keyring).
#include "platform/Keychain.h"
#include "support/RunTask.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

using brivane::platform::Keychain;
using brivane::test::runTask;

class KeychainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Keychain::sessionBusAvailable()) {
            GTEST_SKIP()
                << "no session bus: run the tests inside dbus-run-session with scripts/with-keyring.sh";
        }
    }
    // A fresh item name per test so runs never see each other's items.
    const QString key = QStringLiteral("test-item-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Keychain keychain{QStringLiteral("app.brivane.Brivane.tests")};
};

TEST_F(KeychainTest, WrittenItemsReadBackUntilDeleted) {
    // GIVEN no item
    EXPECT_EQ(runTask(keychain.read(key)), std::nullopt);

    // WHEN an item is written, overwritten and read
    ASSERT_TRUE(runTask(keychain.write(key, QStringLiteral("first"))));
    ASSERT_TRUE(runTask(keychain.write(key, QStringLiteral("sëcond {\"json\": true}\n"))));

    // THEN the last text comes back unchanged
    EXPECT_EQ(runTask(keychain.read(key)), QStringLiteral("sëcond {\"json\": true}\n"));

    // AND after deleting it there is none; deleting again is no failure
    EXPECT_TRUE(runTask(keychain.remove(key)));
    EXPECT_EQ(runTask(keychain.read(key)), std::nullopt);
    EXPECT_TRUE(runTask(keychain.remove(key)));
}

TEST_F(KeychainTest, ServicesKeepTheirOwnItems) {
    // GIVEN the same item name under two services
    Keychain other(QStringLiteral("app.brivane.Brivane.tests.other"));
    ASSERT_TRUE(runTask(keychain.write(key, QStringLiteral("mine"))));

    // WHEN the other service reads it / THEN it has none
    EXPECT_EQ(runTask(other.read(key)), std::nullopt);
    runTask(keychain.remove(key));
}

} // namespace
