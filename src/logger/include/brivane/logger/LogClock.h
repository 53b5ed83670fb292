#pragma once

#include <chrono>
#include <memory>

namespace brivane::logger {

using TimePoint = std::chrono::system_clock::time_point;

// The library's source of "now"; tests replace it to move through days.
class LogClock {
  public:
    virtual ~LogClock() = default;
    virtual TimePoint now() const = 0;

    static std::shared_ptr<LogClock> system();
};

} // namespace brivane::logger
