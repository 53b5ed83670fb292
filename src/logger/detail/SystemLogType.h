#pragma once

#include "brivane/logger/Level.h"

namespace brivane::logger::detail {

// The kind of a system-log entry. Each maps onto one journal priority.
enum class SystemLogType {
    defaultType, // notice
    info,        // info
    debug,       // debug
    error,       // err
    fault,       // crit
};

// error, warn and verbose are written as the default type; system as a fault and process as an error.
SystemLogType systemLogType(Level level) noexcept;

// The syslog priority the journal stores for the type (LOG_NOTICE, LOG_INFO, ...).
int journalPriority(SystemLogType type) noexcept;

} // namespace brivane::logger::detail
