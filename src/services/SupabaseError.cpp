#include "services/SupabaseError.h"

namespace brivane::services {

SupabaseError::SupabaseError(Kind kind, const QString& message, int httpStatus, QString code)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_httpStatus(httpStatus), m_code(std::move(code)) {}

} // namespace brivane::services
