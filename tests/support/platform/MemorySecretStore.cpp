/*
 * Keeps secrets in a mutex-guarded map. The coroutine methods answer at once, failing or returning
 * nothing while the store is unavailable. item and setItem reach the map regardless of
 * availability, so tests can inspect or seed it.
 */
#include "support/MemorySecretStore.h"

namespace brivane::test {

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key) {
    const std::lock_guard lock(mutex_);
    // A missing key and an unavailable store both give nullopt.
    if (!available_ || !items_.contains(key)) {
        co_return std::nullopt;
    }
    co_return items_.value(key);
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QString value) {
    const std::lock_guard lock(mutex_);
    if (!available_) {
        co_return false;
    }
    items_.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key) {
    const std::lock_guard lock(mutex_);
    if (!available_) {
        co_return false;
    }
    // Removing a key that is absent still answers true.
    items_.remove(key);
    co_return true;
}

void MemorySecretStore::setAvailable(bool available) {
    const std::lock_guard lock(mutex_);
    available_ = available;
}

std::optional<QString> MemorySecretStore::item(const QString& key) const {
    const std::lock_guard lock(mutex_);
    if (!items_.contains(key)) {
        return std::nullopt;
    }
    return items_.value(key);
}

void MemorySecretStore::setItem(const QString& key, const QString& value) {
    const std::lock_guard lock(mutex_);
    items_.insert(key, value);
}

} // namespace brivane::test
