#include "services/SupabaseClient.h"

#include "platform/Keychain.h"
#include "services/SupabaseError.h"

namespace brivane::services {

SupabaseClient::SupabaseClient(SupabaseConfig config) : SupabaseClient(std::move(config), std::make_shared<platform::Keychain>()) {}

SupabaseClient::SupabaseClient(SupabaseConfig config, std::shared_ptr<platform::SecretStore> secrets)
    : m_configured(config.isConfigured()),
      m_http(std::make_shared<SupabaseHttp>(config)),
      m_store(std::make_shared<SupabaseSessionStore>(std::move(secrets), config.sessionItemName())),
      m_auth(std::make_unique<SupabaseAuthClient>(m_http, m_store)),
      m_rest(std::make_unique<SupabaseRestClient>(m_http, *m_auth)),
      m_storage(std::make_unique<SupabaseStorageClient>(m_http, *m_auth)) {}

void SupabaseClient::requireConfigured() const {
    if (!m_configured) {
        throw SupabaseError(SupabaseError::Kind::NotConfigured,
                            QStringLiteral("The hosted backend is not configured: set BRIVANE_SUPABASE_URL and "
                                           "BRIVANE_SUPABASE_ANON_KEY to a valid address and key."));
    }
}

SupabaseAuthClient& SupabaseClient::auth() {
    requireConfigured();
    return *m_auth;
}

SupabaseRestClient& SupabaseClient::rest() {
    requireConfigured();
    return *m_rest;
}

SupabaseStorageClient& SupabaseClient::storage() {
    requireConfigured();
    return *m_storage;
}

} // namespace brivane::services
