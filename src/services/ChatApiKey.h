#pragma once

#include "platform/SecretStore.h"

#include <QCoroTask>
#include <QString>

#include <mutex>
#include <optional>

namespace brivane::services {

// Where the chat-service key comes from at request time: the keychain item "SettingsOpenAIApiKey"
// (read at start and handed in by the settings), else the environment variable OPENAI_API_KEY.
// The key is never compiled into the program.
class ChatApiKey {
public:
    static constexpr const char* kKeychainItem = "SettingsOpenAIApiKey";
    static constexpr const char* kEnvironmentVariable = "OPENAI_API_KEY";

    static ChatApiKey& shared();

    // The keychain item's value as the settings know it; none or empty means "no stored key".
    void setStoredKey(std::optional<QString> key);
    // Reads the keychain item from the store and keeps it as the stored key.
    QCoro::Task<void> loadStoredKey(platform::SecretStore& store);

    // The stored key when there is one, else OPENAI_API_KEY when set; blanks around it removed.
    std::optional<QString> apiKey() const;

private:
    mutable std::mutex mutex_;
    std::optional<QString> storedKey_;
};

} // namespace brivane::services
