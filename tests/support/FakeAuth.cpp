/*
 * Adds the known user to the loopback backend, then builds the client over it and the memory
 * secrets, then the manager.
 */
#include "support/FakeAuth.h"

#include "platform/SupabaseClient.h"

namespace brivane::test {

FakeAuth::FakeAuth() {
    backend.addUser(kAlice);
    client = std::make_shared<platform::SupabaseClient>(
        platform::SupabaseConfig{backend.url(), backend.anonKey()}, secrets);
    manager = std::make_unique<account::AuthManager>(client);
}

FakeAuth::~FakeAuth() = default;

} // namespace brivane::test
