#pragma once

#include "brivane/logger/Level.h"

#include <string>

namespace brivane::logger {

// Receives the message of the meta-information source; the hub serves it. The requirement matches
// ApplicationCallbackLoggerDelegate's, so one `log` of the hub serves both sources.
class MetaInformationLoggerDelegate {
  public:
    virtual ~MetaInformationLoggerDelegate() = default;
    virtual void log(std::string message, Level level) = 0;
};

} // namespace brivane::logger
