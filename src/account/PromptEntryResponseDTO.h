#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brivane::account {

// The part of a stored history row that comes back: its id.
struct PromptEntryResponseDTO {
    std::optional<QString> id;

    // A missing or null "id" gives none; any other type than text (a number, say), or text that is
    // not exactly a UUID, is thrown as services::SupabaseError (InvalidResponse).
    static PromptEntryResponseDTO fromJson(const QJsonObject& object);
    // "id" only when present.
    QJsonObject toJson() const;
};

} // namespace brivane::account
