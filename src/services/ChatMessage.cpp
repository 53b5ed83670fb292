/*
 * Serializes a message as its role plus its content: plain text becomes a JSON string, and a part
 * list becomes an array of each part's JSON in list order.
 */
#include "services/ChatMessage.h"

#include <QJsonArray>

namespace brivane::services {

QJsonObject ChatMessage::toJson() const {
    QJsonObject object;
    // Any role other than user is written as "system".
    object.insert(QStringLiteral("role"),
                  role_ == Role::user ? QStringLiteral("user") : QStringLiteral("system"));
    if (const auto* text = std::get_if<QString>(&content_)) {
        object.insert(QStringLiteral("content"), *text);
    } else {
        QJsonArray parts;
        for (const ChatContentPart& part : std::get<std::vector<ChatContentPart>>(content_)) {
            parts.append(part.toJson());
        }
        object.insert(QStringLiteral("content"), parts);
    }
    return object;
}

} // namespace brivane::services
