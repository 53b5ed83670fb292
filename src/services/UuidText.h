#pragma once

#include <QString>

#include <optional>

namespace brivane::services {

// Ids the backend hands out (users, history rows) are UUIDs, and they travel on into the output,
// the log and storage paths: anything else is refused where it enters. Unlike QUuid, this takes
// only the bare 36-character form (either case): no braces, no text before or after.
class UuidText {
  public:
    static bool isUuid(const QString& text);
    // The upper-case form of a UUID; none for any other text.
    static std::optional<QString> upperCase(const QString& text);
};

} // namespace brivane::services
