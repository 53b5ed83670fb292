#pragma once

#include "capture/OAIPromts.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brivane::platform {
class SupabaseClient;
}

namespace brivane::account {

// Writes one history row per finished answer into "user_entries" and hands back its id.
class SupabasePromptManager {
public:
    static SupabasePromptManager& shared();

    // `client` none: the client of AuthManager::shared().
    explicit SupabasePromptManager(platform::SupabaseClient* client = nullptr);

    // Stores the answer with the time of this call; returns the new row's id (none when the backend
    // gave none). Every failure is thrown unchanged (platform::SupabaseError).
    QCoro::Task<std::optional<QString>> savePrompt(QString result, QString userId, capture::OAIPromts prompt);

private:
    platform::SupabaseClient& client() const;

    platform::SupabaseClient* m_client;
};

} // namespace brivane::account
