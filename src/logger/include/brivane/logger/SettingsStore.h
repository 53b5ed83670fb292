#pragma once

#include "brivane/logger/LogClock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brivane::logger {

// The user defaults the file sink keeps its ring position in. A missing value, or one of another
// type, reads as absent. Implementations must be safe to call from the logging thread.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::int64_t> integer(const std::string& key) const = 0;
    virtual void setInteger(const std::string& key, std::int64_t value) = 0;
    virtual std::optional<TimePoint> date(const std::string& key) const = 0;
    virtual void setDate(const std::string& key, TimePoint value) = 0;
};

} // namespace brivane::logger
