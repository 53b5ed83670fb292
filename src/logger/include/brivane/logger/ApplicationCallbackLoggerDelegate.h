#pragma once

#include "brivane/logger/Level.h"

#include <string>

namespace brivane::logger {

// Receives the lines of the application-notification source; the hub serves it.
class ApplicationCallbackLoggerDelegate {
  public:
    virtual ~ApplicationCallbackLoggerDelegate() = default;
    virtual void log(std::string message, Level level) = 0;
};

} // namespace brivane::logger
