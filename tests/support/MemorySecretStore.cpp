/*
 * Keeps secrets in a map behind one mutex. While marked unavailable, read gives nothing and write
 * and remove report false without touching the map. item and setItem ignore that flag, so a test
 * can seed or inspect values however it is set.
 */
#include "support/MemorySecretStore.h"

namespace brivane::test {

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key) {
    const std::lock_guard lock(m_mutex);
    if (!m_available || !m_items.contains(key)) {
        co_return std::nullopt;
    }
    co_return m_items.value(key);
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QString value) {
    const std::lock_guard lock(m_mutex);
    if (!m_available) {
        co_return false;
    }
    m_items.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key) {
    const std::lock_guard lock(m_mutex);
    if (!m_available) {
        co_return false;
    }
    // Removing a key that is absent still reports true.
    m_items.remove(key);
    co_return true;
}

void MemorySecretStore::setAvailable(bool available) {
    const std::lock_guard lock(m_mutex);
    m_available = available;
}

std::optional<QString> MemorySecretStore::item(const QString& key) const {
    const std::lock_guard lock(m_mutex);
    if (!m_items.contains(key)) {
        return std::nullopt;
    }
    return m_items.value(key);
}

void MemorySecretStore::setItem(const QString& key, const QString& value) {
    const std::lock_guard lock(m_mutex);
    m_items.insert(key, value);
}

} // namespace brivane::test
