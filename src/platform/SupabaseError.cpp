/*
 * Carries a Supabase failure's kind, HTTP status and error code beside its exception message.
 */
#include "platform/SupabaseError.h"

namespace brivane::platform {

SupabaseError::SupabaseError(Kind kind, const QString& message, int httpStatus, QString code)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_httpStatus(httpStatus), m_code(std::move(code)) {}

} // namespace brivane::platform
