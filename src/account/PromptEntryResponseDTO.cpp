#include "account/PromptEntryResponseDTO.h"

#include "services/SupabaseError.h"

namespace brivane::account {

PromptEntryResponseDTO PromptEntryResponseDTO::fromJson(const QJsonObject& object) {
    PromptEntryResponseDTO response;
    const QJsonValue id = object.value(QLatin1String("id"));
    if (id.isString()) {
        response.id = id.toString();
    } else if (!id.isUndefined() && !id.isNull()) {
        throw services::SupabaseError(services::SupabaseError::Kind::InvalidResponse,
                                      QStringLiteral("The saved history entry's \"id\" is not text."));
    }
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
