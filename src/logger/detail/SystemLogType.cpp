/*
 * Maps each Level to a SystemLogType and each type to a syslog priority constant; combined, an
 * error-level message is stored at LOG_NOTICE and a system-level one at LOG_CRIT.
 */
#include "detail/SystemLogType.h"

#include <syslog.h>

namespace brivane::logger::detail {

SystemLogType systemLogType(Level level) noexcept {
    switch (level) {
    case Level::error:
        return SystemLogType::defaultType;
    case Level::warn:
        return SystemLogType::defaultType;
    case Level::info:
        return SystemLogType::info;
    case Level::debug:
        return SystemLogType::debug;
    case Level::verbose:
        return SystemLogType::defaultType;
    case Level::system:
        return SystemLogType::fault;
    case Level::process:
        return SystemLogType::error;
    }
    // Reached only for a value outside the enumerators, which falls back to the default type.
    return SystemLogType::defaultType;
}

int journalPriority(SystemLogType type) noexcept {
    switch (type) {
    case SystemLogType::defaultType:
        return LOG_NOTICE;
    case SystemLogType::info:
        return LOG_INFO;
    case SystemLogType::debug:
        return LOG_DEBUG;
    case SystemLogType::error:
        return LOG_ERR;
    case SystemLogType::fault:
        return LOG_CRIT;
    }
    // As above, a value outside the enumerators is stored as notice.
    return LOG_NOTICE;
}

} // namespace brivane::logger::detail
