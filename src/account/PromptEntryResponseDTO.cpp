/*
 * Reads and writes the id of a saved history row, accepting it only as UUID text or as missing or
 * null.
 */
#include "account/PromptEntryResponseDTO.h"

#include "services/SupabaseError.h"
#include "services/UuidText.h"

namespace brivane::account {

PromptEntryResponseDTO PromptEntryResponseDTO::fromJson(const QJsonObject& object) {
    PromptEntryResponseDTO response;
    const QJsonValue id = object.value(QLatin1String("id"));
    // Only exact UUID text becomes the id; the case is kept as the backend sent it.
    if (id.isString() && services::UuidText::isUuid(id.toString())) {
        response.id = id.toString();
    } else if (id.isString()) {
        // It would go into the log and the picture's storage path: not repeated here either.
        throw services::SupabaseError(services::SupabaseError::Kind::InvalidResponse,
                                      QStringLiteral("The saved history entry's \"id\" is not a UUID."));
    } else if (!id.isUndefined() && !id.isNull()) {
        throw services::SupabaseError(services::SupabaseError::Kind::InvalidResponse,
                                      QStringLiteral("The saved history entry's \"id\" is not text."));
    }
    // A missing or null id ends here with no id set.
    return response;
}

QJsonObject PromptEntryResponseDTO::toJson() const {
    QJsonObject object;
    if (id) {
        object.insert(QStringLiteral("id"), *id);
    }
    return object;
}

} // namespace brivane::account
