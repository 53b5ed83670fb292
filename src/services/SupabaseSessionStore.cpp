#include "services/SupabaseSessionStore.h"

#include "brivane/logger/Log.h"

#include <QDateTime>

namespace brivane::services {

SupabaseSessionStore::SupabaseSessionStore(std::shared_ptr<platform::SecretStore> secrets, QString itemName)
    : m_secrets(std::move(secrets)), m_itemName(std::move(itemName)) {}

QCoro::Task<std::optional<SupabaseSession>> SupabaseSessionStore::load() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_known) {
            // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
            const std::optional<SupabaseSession> copy = m_session;
            co_return copy;
        }
    }
    const std::optional<QString> stored = co_await m_secrets->read(m_itemName);
    std::optional<SupabaseSession> session;
    if (stored) {
        session = SupabaseSession::fromBytes(stored->toUtf8(), QDateTime::currentSecsSinceEpoch());
        if (!session) {
            brivane::logger::log("The kept session could not be read and is ignored.", brivane::logger::Level::error,
                                 __FILE__, "SupabaseSessionStore::load", __LINE__);
        }
    }
    std::optional<SupabaseSession> current;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_known) { // a sign-in or sign-out during the read wins
            m_known = true;
            m_session = session;
        }
        current = m_session;
    }
    co_return current;
}

QCoro::Task<> SupabaseSessionStore::save(SupabaseSession session) {
    const QString bytes = QString::fromUtf8(session.toBytes());
    {
        const std::lock_guard lock(m_mutex);
        m_known = true;
        m_session = std::move(session);
    }
    if (!co_await m_secrets->write(m_itemName, bytes)) {
        brivane::logger::log("The session could not be kept in the keychain; it lasts for this run only.",
                             brivane::logger::Level::error, __FILE__, "SupabaseSessionStore::save", __LINE__);
    }
}

QCoro::Task<> SupabaseSessionStore::clear() {
    {
        const std::lock_guard lock(m_mutex);
        m_known = true;
        m_session.reset();
    }
    if (!co_await m_secrets->remove(m_itemName)) {
        brivane::logger::log("The kept session could not be removed from the keychain.", brivane::logger::Level::error,
                             __FILE__, "SupabaseSessionStore::clear", __LINE__);
    }
}

} // namespace brivane::services
