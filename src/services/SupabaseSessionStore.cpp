#include "services/SupabaseSessionStore.h"

#include "brivane/logger/Log.h"

#include <QDateTime>

namespace brivane::services {

SupabaseSessionStore::SupabaseSessionStore(std::shared_ptr<platform::SecretStore> secrets, QString itemName)
    : secrets_(std::move(secrets)), itemName_(std::move(itemName)) {}

QCoro::Task<std::optional<SupabaseSession>> SupabaseSessionStore::load() {
    {
        const std::lock_guard lock(mutex_);
        if (known_) {
            // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
            const std::optional<SupabaseSession> copy = session_;
            co_return copy;
        }
    }
    const std::optional<QString> stored = co_await secrets_->read(itemName_);
    std::optional<SupabaseSession> session;
    if (stored) {
        session = SupabaseSession::fromBytes(stored->toUtf8(), QDateTime::currentSecsSinceEpoch());
        if (!session) {
            brivane::logger::log("The kept session could not be read and is ignored.",
                                 brivane::logger::Level::error, __FILE__, "SupabaseSessionStore::load",
                                 __LINE__);
        }
    }
    std::optional<SupabaseSession> current;
    {
        const std::lock_guard lock(mutex_);
        if (!known_) { // a sign-in or sign-out during the read wins
            known_ = true;
            session_ = session;
        }
        current = session_;
    }
    co_return current;
}

QCoro::Task<> SupabaseSessionStore::save(SupabaseSession session) {
    const QString bytes = QString::fromUtf8(session.toBytes());
    {
        const std::lock_guard lock(mutex_);
        known_ = true;
        session_ = std::move(session);
    }
    if (!co_await secrets_->write(itemName_, bytes)) {
        brivane::logger::log("The session could not be kept in the keychain; it lasts for this run only.",
                             brivane::logger::Level::error, __FILE__, "SupabaseSessionStore::save", __LINE__);
    }
}

QCoro::Task<> SupabaseSessionStore::clear() {
    {
        const std::lock_guard lock(mutex_);
        known_ = true;
        session_.reset();
    }
    if (!co_await secrets_->remove(itemName_)) {
        brivane::logger::log("The kept session could not be removed from the keychain.",
                             brivane::logger::Level::error, __FILE__, "SupabaseSessionStore::clear",
                             __LINE__);
    }
}

} // namespace brivane::services
