/*
 * Builds one HTTP helper, one session store and the auth, REST and storage clients over a single
 * configuration. Each accessor checks requireConfigured before it hands out its client.
 */
#include "services/SupabaseClient.h"

#include "platform/Keychain.h"
#include "services/SupabaseError.h"

namespace brivane::services {

SupabaseClient::SupabaseClient(SupabaseConfig config)
    : SupabaseClient(std::move(config), std::make_shared<platform::Keychain>()) {}

// Member order matters: http_ and store_ are built before auth_, and auth_ is built before rest_
// and storage_, which take a reference to it.
SupabaseClient::SupabaseClient(SupabaseConfig config, std::shared_ptr<platform::SecretStore> secrets)
    : configured_(config.isConfigured()), http_(std::make_shared<SupabaseHttp>(config)),
      store_(std::make_shared<SupabaseSessionStore>(std::move(secrets), config.sessionItemName(),
                                                    config.sessionIssuer())),
      auth_(std::make_unique<SupabaseAuthClient>(http_, store_)),
      rest_(std::make_unique<SupabaseRestClient>(http_, *auth_)),
      storage_(std::make_unique<SupabaseStorageClient>(http_, *auth_)) {}

void SupabaseClient::requireConfigured() const {
    // The most specific message wins. A bad address comes first, but only when an address is
    // given. A bad key comes next, then the generic message for unset values.
    if (!configured_ && !config().url.isEmpty() && !config().addressProblem().isEmpty()) {
        throw SupabaseError(SupabaseError::Kind::NotConfigured, config().addressProblem());
    }
    if (!configured_ && !config().keyProblem().isEmpty()) {
        throw SupabaseError(SupabaseError::Kind::NotConfigured, config().keyProblem());
    }
    if (!configured_) {
        throw SupabaseError(
            SupabaseError::Kind::NotConfigured,
            QStringLiteral("The hosted backend is not configured: set BRIVANE_SUPABASE_URL and "
                           "BRIVANE_SUPABASE_ANON_KEY to a valid address and key."));
    }
}

SupabaseAuthClient& SupabaseClient::auth() {
    // Each accessor checks first, so no client is handed out while the backend is unconfigured.
    requireConfigured();
    return *auth_;
}

SupabaseRestClient& SupabaseClient::rest() {
    requireConfigured();
    return *rest_;
}

SupabaseStorageClient& SupabaseClient::storage() {
    requireConfigured();
    return *storage_;
}

} // namespace brivane::services
