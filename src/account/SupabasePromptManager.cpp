/*
 * Saves one history row to the table "user_entries" and returns the id the backend gave it.
 */
#include "account/SupabasePromptManager.h"

#include "account/PromptEntryDTO.h"
#include "account/PromptEntryResponseDTO.h"
#include "actions/PromptType.h"
#include "services/SupabaseClient.h"

namespace brivane::account {

SupabasePromptManager::SupabasePromptManager(services::SupabaseClient& client) : client_(client) {}

QCoro::Task<std::optional<QString>> SupabasePromptManager::savePrompt(QString result, QString userId,
                                                                      actions::CaptureAction prompt) {
    PromptEntryDTO entry;
    // The row is stamped with the current time in UTC when it is saved.
    entry.createdAt = QDateTime::currentDateTimeUtc();
    entry.userId = std::move(userId);
    entry.promptType = actions::promptTypeText(prompt);
    entry.result = std::move(result);

    // The insert returns only the "id" column of the single stored row.
    const QJsonObject answer = co_await client_.rest().insertReturningSingle(
        QStringLiteral("user_entries"), entry.toJson(), QStringLiteral("id"));
    // A missing or null id gives none; a non-UUID or non-text id throws a SupabaseError from
    // fromJson.
    co_return PromptEntryResponseDTO::fromJson(answer).id;
}

} // namespace brivane::account
