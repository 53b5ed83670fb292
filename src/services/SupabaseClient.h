#pragma once

#include "platform/SecretStore.h"
#include "services/SupabaseAuthClient.h"
#include "services/SupabaseConfig.h"
#include "services/SupabaseRestClient.h"
#include "services/SupabaseStorageClient.h"

#include <memory>

namespace brivane::services {

// The hosted-backend client: auth, tables and storage over one configuration and one kept
// session. Unconfigured, every operation throws SupabaseError::Kind::NotConfigured.
class SupabaseClient {
public:
    // Keeps the session in the user's keychain.
    explicit SupabaseClient(SupabaseConfig config);
    SupabaseClient(SupabaseConfig config, std::shared_ptr<platform::SecretStore> secrets);

    const SupabaseConfig& config() const { return m_http->config(); }
    bool isConfigured() const { return m_configured; }
    // Throws when the backend is not configured.
    void requireConfigured() const;

    SupabaseAuthClient& auth();
    SupabaseRestClient& rest();
    SupabaseStorageClient& storage();

private:
    bool m_configured;
    std::shared_ptr<SupabaseHttp> m_http;
    std::shared_ptr<SupabaseSessionStore> m_store;
    std::unique_ptr<SupabaseAuthClient> m_auth;
    std::unique_ptr<SupabaseRestClient> m_rest;
    std::unique_ptr<SupabaseStorageClient> m_storage;
};

} // namespace brivane::services
