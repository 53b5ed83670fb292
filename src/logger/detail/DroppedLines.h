#pragma once

#include "brivane/logger/LogClock.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace brivane::logger::detail {

// Counts the lines the hub had to drop and remembers when the first and the last of them were
// dropped, until the count is taken for a report. Producers note drops without a lock.
class DroppedLines {
  public:
    struct Report {
        std::uint64_t count = 0;
        TimePoint first;
        TimePoint last;
    };

    void note(TimePoint at) noexcept;
    bool any() const noexcept { return count_.load() > 0; }
    // The drops since the last report, or nothing when there were none.
    std::optional<Report> take() noexcept;

  private:
    static constexpr TimePoint::rep kNone = 0;
    std::atomic<std::uint64_t> count_{0};
    std::atomic<TimePoint::rep> first_{kNone};
    std::atomic<TimePoint::rep> last_{kNone};
};

} // namespace brivane::logger::detail
