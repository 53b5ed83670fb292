/*
 * Maps each logging level to its upper-case label and back. The reverse lookup walks kAllLevels
 * through levelText, so both directions use the same labels.
 */
#include "brivane/logger/Level.h"

namespace brivane::logger {

std::string_view levelText(Level level) noexcept {
    switch (level) {
    case Level::error:
        return "ERROR";
    case Level::warn:
        return "WARNING";
    case Level::info:
        return "INFO";
    case Level::debug:
        return "DEBUG";
    case Level::verbose:
        return "VERBOSE";
    case Level::system:
        return "SYSTEM";
    case Level::process:
        return "PROCESS";
    }
    // A value outside the listed cases falls through the switch and gets an empty view.
    return {};
}

// Matching is exact and case-sensitive: "WARNING" gives Level::warn, while "WARN" or "warning"
// gives nullopt.
std::optional<Level> levelFromText(std::string_view text) noexcept {
    for (Level level : kAllLevels) {
        if (levelText(level) == text) {
            return level;
        }
    }
    return std::nullopt;
}

} // namespace brivane::logger
