// The settings view model's one read of "SettingsOpenAIApiKey": from the real keyring (the test
// command runs inside dbus-run-session with an unlocked keyring), with no item, and with no bus.
#include "app/SettingsModel.h"
#include "platform/Keychain.h"
#include "platform/SecretStore.h"
#include "services/ChatApiKey.h"
#include "support/EventLoopWait.h"
#include "support/MemorySecretStore.h"
#include "support/RunTask.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using brivane::app::SettingsModel;
using brivane::platform::Keychain;
using brivane::services::ChatApiKey;
using brivane::test::MemorySecretStore;
using brivane::test::processEventsUntil;
using brivane::test::runTask;

// A store whose every read throws, as a broken keyring connection might.
class ThrowingSecretStore final : public brivane::platform::SecretStore {
  public:
    QCoro::Task<std::optional<QString>> read(QString) override {
        throw std::runtime_error("keyring exploded");
        co_return std::nullopt;
    }
    QCoro::Task<bool> write(QString, QString) override { co_return false; }
    QCoro::Task<bool> remove(QString) override { co_return false; }
};

bool waitForRead(const SettingsModel& model) {
    return processEventsUntil([&] { return model.hasReadKey(); });
}

TEST(SettingsModelTest, ReadsTheKeyFromTheKeyringOnce) {
    if (!Keychain::sessionBusAvailable() || !QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus: run under dbus-run-session with scripts/with-keyring.sh";
    }
    // GIVEN the item stored in the user's keyring under the program's id
    const QString service = QStringLiteral("app.brivane.Brivane");
    auto keychain = std::make_shared<Keychain>(service);
    ASSERT_TRUE(runTask(keychain->write("SettingsOpenAIApiKey", "sk-test-from-keyring")));
    ChatApiKey keys;

    // WHEN the view model is made over the keyring
    SettingsModel model(nullptr, keys);
    ASSERT_TRUE(waitForRead(model));

    // THEN openAIKey holds the item and the chat client's key source has it
    EXPECT_EQ(model.openAIKey(), "sk-test-from-keyring");
    EXPECT_EQ(keys.apiKey(), std::optional<QString>("sk-test-from-keyring"));

    // AND a later change in the keyring is not seen: the key is read once
    ASSERT_TRUE(runTask(keychain->write("SettingsOpenAIApiKey", "sk-changed")));
    EXPECT_EQ(model.openAIKey(), "sk-test-from-keyring");
    runTask(keychain->remove("SettingsOpenAIApiKey"));
}

TEST(SettingsModelTest, MissingItemOrStoreGivesAnEmptyKey) {
    struct Case {
        const char* name;
        std::shared_ptr<brivane::platform::SecretStore> store;
    };
    auto unavailable = std::make_shared<MemorySecretStore>();
    unavailable->setAvailable(false); // as without a session bus or keyring
    const Case cases[] = {
        {"no item", std::make_shared<MemorySecretStore>()},
        {"no session bus", unavailable},
        {"failing read", std::make_shared<ThrowingSecretStore>()},
    };
    for (const Case& c : cases) {
        // GIVEN a key source with a key from an earlier read, and a store without the item
        ChatApiKey keys;
        keys.setStoredKey(QStringLiteral("stale"));

        // WHEN the view model is made
        SettingsModel model(c.store, keys);
        ASSERT_TRUE(waitForRead(model)) << c.name;

        // THEN the key is "" and the key source has no stored key
        EXPECT_EQ(model.openAIKey(), "") << c.name;
        qunsetenv("OPENAI_API_KEY");
        EXPECT_EQ(keys.apiKey(), std::nullopt) << c.name;
    }
}

TEST(SettingsModelTest, KeyringWithoutABusAnswersAtOnce) {
    // GIVEN no session bus at all
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "");
    qputenv("XDG_RUNTIME_DIR", "/nonexistent-runtime-dir");

    // WHEN the view model has the item read through the real keyring layer
    ChatApiKey keys;
    SettingsModel model(nullptr, keys);
    const bool read = waitForRead(model);
    qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
    qputenv("XDG_RUNTIME_DIR", previousRuntime);

    // THEN it answers "" without hanging
    ASSERT_TRUE(read);
    EXPECT_EQ(model.openAIKey(), "");
}

TEST(SettingsModelTest, StoredKeyFromAMemoryStore) {
    // GIVEN the item in a store
    auto store = std::make_shared<MemorySecretStore>();
    store->setItem("SettingsOpenAIApiKey", "sk-memory");
    ChatApiKey keys;

    // WHEN the view model is made
    SettingsModel model(store, keys);
    ASSERT_TRUE(waitForRead(model));

    // THEN the key reaches the view model and the key source
    EXPECT_EQ(model.openAIKey(), "sk-memory");
    EXPECT_EQ(keys.apiKey(), std::optional<QString>("sk-memory"));
}

} // namespace
