#pragma once

#include "brivane/logger/Level.h"
#include "brivane/logger/LogClock.h"

#include <string>

namespace brivane::logger {

// "[" level " " local time as yyyy-MM-dd HH:mm:ss "]", for example [INFO 2024-01-02 03:04:05].
std::string linePrefix(Level level);
std::string linePrefix(Level level, TimePoint at);

// The local time as "yyyy-MM-dd HH:mm:ss" and the local day as "yyyy-MM-dd".
std::string formatLocalDateTime(TimePoint at);
std::string formatLocalDay(TimePoint at);

} // namespace brivane::logger
