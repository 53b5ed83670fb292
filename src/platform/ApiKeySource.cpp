/*
 * Serves one process-wide API key: a key loaded from a secret store and kept under a mutex, with
 * an environment variable as the fallback. Until loadStoredKey() has finished, apiKey() sees only
 * the environment.
 */
#include "platform/ApiKeySource.h"

#include <QtGlobal>

namespace brivane::platform {

ApiKeySource& ApiKeySource::shared() {
    static ApiKeySource source;
    return source;
}

void ApiKeySource::setStoredKey(std::optional<QString> key) {
    std::lock_guard lock(mutex_);
    storedKey_ = std::move(key);
}

QCoro::Task<void> ApiKeySource::loadStoredKey(SecretStore& store) {
    setStoredKey(co_await store.read(QString::fromLatin1(kKeychainItem)));
}

std::optional<QString> ApiKeySource::apiKey() const {
    {
        std::lock_guard lock(mutex_);
        // A stored key that is only whitespace counts as none, so the environment is tried; the
        // mutex is released before that read.
        if (storedKey_ && !storedKey_->trimmed().isEmpty()) {
            return storedKey_->trimmed();
        }
    }
    const QString fromEnvironment = qEnvironmentVariable(kEnvironmentVariable).trimmed();
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return std::nullopt;
}

} // namespace brivane::platform
