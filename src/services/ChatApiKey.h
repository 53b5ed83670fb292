#pragma once

#include "platform/SecretStore.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace brivane::services {

// The chat-service key: the keychain item "SettingsOpenAIApiKey", read once at start, else the
// environment variable OPENAI_API_KEY at request time. The key is never compiled into the program.
// This is the one place that reads it.
class ChatApiKey {
  public:
    static constexpr const char* kKeychainItem = "SettingsOpenAIApiKey";
    static constexpr const char* kEnvironmentVariable = "OPENAI_API_KEY";

    // The keychain item's value as the settings know it; none or empty means "no stored key".
    void setStoredKey(std::optional<QString> key);
    // Reads the keychain item from the store and keeps it as the stored key; a failed read (no
    // session bus, no keyring, a broken connection) is the same as no item.
    QCoro::Task<void> loadStoredKey(std::shared_ptr<platform::SecretStore> store);
    std::optional<QString> storedKey() const;

    // The stored key when there is one, else OPENAI_API_KEY when set; blanks around it removed.
    std::optional<QString> apiKey() const;

  private:
    mutable std::mutex mutex_;
    std::optional<QString> storedKey_;
};

} // namespace brivane::services
