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
    std::shared_ptr<platform::SecretStore> secrets_;
    QString itemName_;
    std::mutex mutex_;
    // Set once the run has read, written or cleared the session; from then on memory is the truth.
    bool known_ = false;
    std::optional<SupabaseSession> session_;
};

} // namespace brivane::services
