/*
 * Converts one history row to and from JSON. Writing leaves out "id" entirely; reading accepts a
 * missing or null "id" but requires the other four members as strings.
 */
#include "account/PromptEntryDTO.h"

#include "services/SupabaseError.h"

namespace brivane::account {

namespace {

using services::SupabaseError;

QString requiredText(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing member reads as undefined and fails this test too; an empty string is accepted.
    if (!value.isString()) {
        throw SupabaseError(SupabaseError::Kind::InvalidResponse,
                            QStringLiteral("A history entry has no text \"%1\".").arg(QLatin1String(key)));
    }
    return value.toString();
}

} // namespace

QString PromptEntryDTO::dateText(const QDateTime& moment) {
    // Converted to UTC before formatting and milliseconds are dropped: 10:05:07.250 at +01:00
    // becomes "2025-01-31T09:05:07Z".
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QJsonObject PromptEntryDTO::toJson() const {
    return QJsonObject{
        {QStringLiteral("created_at"), dateText(createdAt)},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("prompt_type"), promptType},
        {QStringLiteral("result"), result},
    };
}

PromptEntryDTO PromptEntryDTO::fromJson(const QJsonObject& object) {
    PromptEntryDTO entry;
    const QJsonValue id = object.value(QLatin1String("id"));
    // "id" is read first, so a mistyped id is reported before any missing member.
    if (id.isString()) {
        entry.id = id.toString();
    } else if (!id.isUndefined() && !id.isNull()) {
        throw SupabaseError(SupabaseError::Kind::InvalidResponse,
                            QStringLiteral("A history entry's \"id\" is not text."));
    }
    const QString created = requiredText(object, "created_at");
    entry.createdAt = QDateTime::fromString(created, Qt::ISODate);
    // Text that is present but cannot be parsed as an ISO date fails here.
    if (!entry.createdAt.isValid()) {
        throw SupabaseError(SupabaseError::Kind::InvalidResponse,
                            QStringLiteral("A history entry's \"created_at\" is not an ISO 8601 date."));
    }
    entry.userId = requiredText(object, "user_id");
    entry.promptType = requiredText(object, "prompt_type");
    entry.result = requiredText(object, "result");
    return entry;
}

} // namespace brivane::account
