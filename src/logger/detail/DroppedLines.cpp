#include "detail/DroppedLines.h"

namespace brivane::logger::detail {

void DroppedLines::note(TimePoint at) noexcept {
    const auto rep = at.time_since_epoch().count();
    auto expected = kNone;
    first_.compare_exchange_strong(expected, rep);
    last_.store(rep);
    count_.fetch_add(1);
}

std::optional<DroppedLines::Report> DroppedLines::take() noexcept {
    const auto count = count_.exchange(0);
    if (count == 0) {
        return std::nullopt;
    }
    const auto first = first_.exchange(kNone);
    const auto last = last_.load();
    const auto at = [](TimePoint::rep rep) { return TimePoint(TimePoint::duration(rep)); };
    // A drop noted while this report was taken may have moved only one of the two times.
    return Report{count, at(first != kNone ? first : last), at(last != kNone ? last : first)};
}

} // namespace brivane::logger::detail
