#pragma once

#include "platform/SecretStore.h"
#include "services/SupabaseSession.h"

#include <QLatin1String>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace brivane::services {

// Keeps the signed-in session in one keychain item, and in memory for the run. When the keychain
// cannot take it, sign-in still holds for the run and a log line says the session was not kept.
//
// The item is named after the backend host's first label, so backends at 127.0.0.1:PA and :PB, or at
// api.a.example and api.b.example, share it. The kept JSON therefore also says which backend issued
// the session (kIssuerKey), and a session of another backend reads as no session: none of its tokens
// is sent anywhere, and the item is left as it is (a sign-in here replaces it). A session kept before
// sessions said so is this backend's when its access token names it as issuer, as the auth service
// writes it; it then keeps working, and says so from its next renewal on.
class SupabaseSessionStore {
  public:
    static constexpr QLatin1String kIssuerKey{"brivane_issuer"};

    // `issuer`: SupabaseConfig::sessionIssuer() of the backend this run talks to.
    SupabaseSessionStore(std::shared_ptr<platform::SecretStore> secrets, QString itemName, QString issuer);

    QCoro::Task<std::optional<SupabaseSession>> load();
    QCoro::Task<> save(SupabaseSession session);
    // Forgets the session of this backend; an item holding another one is left alone.
    QCoro::Task<> clear();

  private:
    // The session an item holds for this backend; `foreign` is set when it holds another's.
    std::optional<SupabaseSession> sessionOf(const QString& stored, bool& foreign) const;

    std::shared_ptr<platform::SecretStore> secrets_;
    QString itemName_;
    QString issuer_;
    std::mutex mutex_;
    // Set once the run has read, written or cleared the session; from then on memory is the truth.
    bool known_ = false;
    std::optional<SupabaseSession> session_;
    // The item holds a session this run must not use or remove.
    bool foreign_ = false;
};

} // namespace brivane::services
