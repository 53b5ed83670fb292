#pragma once

#include "services/ChatMessage.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace brivane::services {

// The parameters of one chat-completions request. Only what is set here is sent; everything else
// is left to the service's defaults.
struct ChatQuery {
    std::vector<ChatMessage> messages;
    QString model;
    std::optional<int> maxTokens;
    bool stream = false;

    // The JSON body: "model", "messages", "stream", and "max_tokens" only when set.
    QByteArray toJson() const;
};

} // namespace brivane::services
