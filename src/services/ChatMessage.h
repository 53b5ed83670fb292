#pragma once

#include "services/ChatContentPart.h"

#include <QJsonObject>
#include <QString>

#include <variant>
#include <vector>

namespace brivane::services {

// One message of a chat request: a role and either plain text or a list of content parts.
class ChatMessage {
  public:
    enum class Role { system, user };
    using Content = std::variant<QString, std::vector<ChatContentPart>>;

    ChatMessage(Role role, Content content) : role_(role), content_(std::move(content)) {}

    Role role() const noexcept { return role_; }
    const Content& content() const noexcept { return content_; }

    // {"role":"user","content":"..."} or {"role":"user","content":[parts...]}
    QJsonObject toJson() const;

  private:
    Role role_;
    Content content_;
};

} // namespace brivane::services
