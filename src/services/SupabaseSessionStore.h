#pragma once

#include "platform/SecretStore.h"
#include "services/SupabaseSession.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace brivane::services {

// Keeps the signed-in session in one keychain item, and in memory for the run. When the keychain
// cannot take it, sign-in still holds for the run and a log line says the session was not kept.
class SupabaseSessionStore {
public:
    SupabaseSessionStore(std::shared_ptr<platform::SecretStore> secrets, QString itemName);

    QCoro::Task<std::optional<SupabaseSession>> load();
    QCoro::Task<> save(SupabaseSession session);
    QCoro::Task<> clear();

private:
    std::shared_ptr<platform::SecretStore> m_secrets;
    QString m_itemName;
    std::mutex m_mutex;
    // Set once the run has read, written or cleared the session; from then on memory is the truth.
    bool m_known = false;
    std::optional<SupabaseSession> m_session;
};

} // namespace brivane::services
