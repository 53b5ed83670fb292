/*
 * Keeps the kind, status and backend code, and converts the message to a std::string for what().
 */
#include "services/SupabaseError.h"

namespace brivane::services {

SupabaseError::SupabaseError(Kind kind, const QString& message, int httpStatus, QString code)
    : std::runtime_error(message.toStdString()), kind_(kind), httpStatus_(httpStatus),
      code_(std::move(code)) {}

} // namespace brivane::services
