#pragma once

#include "account/AuthManager.h"
#include "support/FakeBackend.h"
#include "support/MemorySecretStore.h"
#include "support/TestAccounts.h"

#include <memory>

namespace brivane::services {
class SupabaseClient;
} // namespace brivane::services

namespace brivane::test {

// An AuthManager over the loopback fake backend with one known user, its session kept in memory.
struct FakeAuth {
    static inline const FakeBackend::User& kAlice = TestAccounts::kAlice;
    static inline const QString& kAliceUid = TestAccounts::kAliceUid;

    FakeAuth();
    ~FakeAuth();

    FakeBackend backend;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<services::SupabaseClient> client;
    std::unique_ptr<account::AuthManager> manager;
};

} // namespace brivane::test
