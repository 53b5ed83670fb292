#pragma once

#include "brivane/logger/Level.h"

#include <string>

namespace brivane::logger {

// Receives the lines of the hub's own sources (application events, meta information); the hub
// serves it with its own `log`.
class LogSourceDelegate {
  public:
    virtual ~LogSourceDelegate() = default;
    virtual void log(std::string message, Level level) = 0;
};

} // namespace brivane::logger
