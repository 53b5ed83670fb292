/*
 * Registers the known user on the loopback backend, then makes the client over it and the memory
 * secrets, then the manager.
 */
#include "support/FakeAuth.h"

#include "services/SupabaseClient.h"

namespace brivane::test {

FakeAuth::FakeAuth() {
    backend.addUser(kAlice);
    client = std::make_shared<services::SupabaseClient>(
        services::SupabaseConfig{backend.url(), backend.anonKey()}, secrets);
    manager = std::make_unique<account::AuthManager>(client);
}

FakeAuth::~FakeAuth() = default;

} // namespace brivane::test
