#include "services/ChatApiKey.h"

#include "support/MemorySecretStore.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using brivane::services::ChatApiKey;

namespace {

struct KeyCase {
    const char* name;
    std::optional<QString> stored;
    const char* environment; // nullptr: unset
    std::optional<QString> expected;
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

} // namespace

TEST_P(KeyTable, ChoosesTheKey) {
    // GIVEN a stored key and an environment value
    const KeyCase& c = GetParam();
    ChatApiKey source;
    source.setStoredKey(c.stored);
    if (c.environment != nullptr) {
        qputenv(ChatApiKey::kEnvironmentVariable, c.environment);
    } else {
        qunsetenv(ChatApiKey::kEnvironmentVariable);
    }

    // WHEN the key is asked for
    const auto key = source.apiKey();
    qunsetenv(ChatApiKey::kEnvironmentVariable);

    // THEN the stored key wins, then the environment, else there is none
    EXPECT_EQ(key, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, KeyTable,
    ::testing::Values(
        KeyCase{"stored_wins", QStringLiteral("sk-stored"), "sk-env", QStringLiteral("sk-stored")},
        KeyCase{"environment_without_stored", std::nullopt, "sk-env", QStringLiteral("sk-env")},
        KeyCase{"empty_stored_falls_back", QString(), "sk-env", QStringLiteral("sk-env")},
        KeyCase{"blank_stored_falls_back", QStringLiteral("  \n"), "sk-env", QStringLiteral("sk-env")},
        KeyCase{"blanks_removed", QStringLiteral(" sk-stored\n"), nullptr, QStringLiteral("sk-stored")},
        KeyCase{"empty_environment_is_none", std::nullopt, "", std::nullopt},
        KeyCase{"nothing", std::nullopt, nullptr, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChatApiKey, LoadsTheKeychainItem) {
    // GIVEN a secret store holding the item "SettingsOpenAIApiKey"
    auto store = std::make_shared<brivane::test::MemorySecretStore>();
    QCoro::waitFor(store->write(QStringLiteral("SettingsOpenAIApiKey"), QStringLiteral("sk-keychain")));
    ChatApiKey source;
    qunsetenv(ChatApiKey::kEnvironmentVariable);

    // WHEN the stored key is loaded from it
    QCoro::waitFor(source.loadStoredKey(store));

    // THEN that key is used
    EXPECT_EQ(source.apiKey(), QStringLiteral("sk-keychain"));
}
