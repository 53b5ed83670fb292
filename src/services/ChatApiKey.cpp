/*
 * Keeps the keychain key under a mutex and answers apiKey from it, falling back to the environment
 * on each call.
 */
#include "services/ChatApiKey.h"

#include <QtGlobal>

#include <exception>

namespace brivane::services {

void ChatApiKey::setStoredKey(std::optional<QString> key) {
    std::lock_guard lock(mutex_);
    storedKey_ = std::move(key);
}

QCoro::Task<void> ChatApiKey::loadStoredKey(std::shared_ptr<platform::SecretStore> store) {
    std::optional<QString> key;
    try {
        key = co_await store->read(QString::fromLatin1(kKeychainItem));
    } catch (const std::exception&) {
        key.reset();
    }
    setStoredKey(std::move(key));
}

std::optional<QString> ChatApiKey::storedKey() const {
    std::lock_guard lock(mutex_);
    return storedKey_;
}

std::optional<QString> ChatApiKey::apiKey() const {
    {
        std::lock_guard lock(mutex_);
        // A stored key made only of blanks counts as none and lets the environment decide.
        if (storedKey_ && !storedKey_->trimmed().isEmpty()) {
            return storedKey_->trimmed();
        }
    }
    // The lock has already been released before the environment is read.
    const QString fromEnvironment = qEnvironmentVariable(kEnvironmentVariable).trimmed();
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return std::nullopt;
}

} // namespace brivane::services
