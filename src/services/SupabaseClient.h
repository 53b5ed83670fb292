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

    const SupabaseConfig& config() const { return http_->config(); }
    bool isConfigured() const { return configured_; }
    // Throws when the backend is not configured.
    void requireConfigured() const;

    SupabaseAuthClient& auth();
    SupabaseRestClient& rest();
    SupabaseStorageClient& storage();

  private:
    bool configured_;
    std::shared_ptr<SupabaseHttp> http_;
    std::shared_ptr<SupabaseSessionStore> store_;
    std::unique_ptr<SupabaseAuthClient> auth_;
    std::unique_ptr<SupabaseRestClient> rest_;
    std::unique_ptr<SupabaseStorageClient> storage_;
};

} // namespace brivane::services
