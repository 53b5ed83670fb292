/*
 * Turns a query into the compact JSON request body, with the messages serialized in list order.
 */
#include "services/ChatQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace brivane::services {

QByteArray ChatQuery::toJson() const {
    QJsonArray list;
    for (const ChatMessage& message : messages) {
        list.append(message.toJson());
    }
    QJsonObject body{{QStringLiteral("model"), model},
                     {QStringLiteral("messages"), list},
                     {QStringLiteral("stream"), stream}};
    // An unset maxTokens leaves the key out, so the service default applies; a value that is set,
    // even 0, is sent.
    if (maxTokens) {
        body.insert(QStringLiteral("max_tokens"), *maxTokens);
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace brivane::services
