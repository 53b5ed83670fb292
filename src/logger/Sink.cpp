/*
 * Keeps a sink's enabled levels as a bit mask read and written atomically. levels() lists them in
 * the order of kAllLevels, whatever order setLevels received them in, and duplicates collapse to
 * one.
 */
#include "brivane/logger/Sink.h"

namespace brivane::logger {

std::vector<Level> Sink::levels() const {
    std::vector<Level> result;
    const auto mask = mask_.load(std::memory_order_relaxed);
    for (Level level : kAllLevels) {
        if ((mask & bit(level)) != 0) {
            result.push_back(level);
        }
    }
    return result;
}

void Sink::setLevels(const std::vector<Level>& levels) {
    std::uint32_t mask = 0;
    for (Level level : levels) {
        mask |= bit(level);
    }
    mask_.store(mask, std::memory_order_relaxed);
}

} // namespace brivane::logger
