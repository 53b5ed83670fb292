/*
 * Supplies one shared clock that reads system_clock. It is made on the first call and returned to
 * every caller.
 */
#include "brivane/logger/LogClock.h"

namespace brivane::logger {

namespace {
class SystemLogClock final : public LogClock {
  public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};
} // namespace

std::shared_ptr<LogClock> LogClock::system() {
    static const auto clock = std::make_shared<SystemLogClock>();
    return clock;
}

} // namespace brivane::logger
