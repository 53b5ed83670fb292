#pragma once

#include "account/AuthManager.h"
#include "support/FakeBackend.h"
#include "support/MemorySecretStore.h"

#include <memory>

namespace brivane::services {
class SupabaseClient;
} // namespace brivane::services

namespace brivane::test {

// An AuthManager over the loopback fake backend with one known user, its session kept in memory.
struct FakeAuth {
    static inline const FakeBackend::User kAlice{"5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b", "alice@example.com",
                                                 "correct horse"};
    static inline const QString kAliceUid = QStringLiteral("5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B");

    FakeAuth();
    ~FakeAuth();

    FakeBackend backend;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<services::SupabaseClient> client;
    std::unique_ptr<account::AuthManager> manager;
};

} // namespace brivane::test
