#pragma once

#include "actions/CaptureAction.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brivane::services {
class SupabaseClient;
} // namespace brivane::services

namespace brivane::account {

// Writes one history row per finished answer into "user_entries" and hands back its id.
class SupabasePromptManager {
  public:
    explicit SupabasePromptManager(services::SupabaseClient& client);

    // Stores the answer with the time of this call; returns the new row's id (none when the backend
    // gave none). Every failure is thrown unchanged (services::SupabaseError).
    QCoro::Task<std::optional<QString>> savePrompt(QString result, QString userId,
                                                   actions::CaptureAction prompt);

  private:
    services::SupabaseClient& client_;
};

} // namespace brivane::account
