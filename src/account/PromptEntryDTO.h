#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brivane::account {

// One history row of the table "user_entries" as the program sends it.
struct PromptEntryDTO {
    std::optional<QString> id; // assigned by the backend; never written
    QDateTime createdAt;
    QString userId;     // AppUser::uid, upper-case UUID text
    QString promptType; // "translate", "rewrite", "explain" or "answer"
    QString result;

    // "created_at", "user_id", "prompt_type", "result"; never "id", not even as null.
    QJsonObject toJson() const;
    // Reads "id" when present (missing or null: none) and requires the four others. Throws
    // services::SupabaseError (InvalidResponse) on a missing or mistyped member.
    static PromptEntryDTO fromJson(const QJsonObject& object);

    // ISO 8601 in UTC with whole seconds and "Z": 2025-01-31T09:05:07Z.
    static QString dateText(const QDateTime& moment);
};

} // namespace brivane::account
