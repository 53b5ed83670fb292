#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace brivane::logger {

// The seven levels of a message. Levels have no rank: a sink accepts a plain set of them.
enum class Level { error, warn, info, debug, verbose, system, process };

inline constexpr std::array<Level, 7> kAllLevels{Level::error,   Level::warn,   Level::info,   Level::debug,
                                                 Level::verbose, Level::system, Level::process};

// "ERROR", "WARNING", "INFO", "DEBUG", "VERBOSE", "SYSTEM", "PROCESS".
std::string_view levelText(Level level) noexcept;

// The level whose text equals `text` exactly (letter case included), or nothing.
std::optional<Level> levelFromText(std::string_view text) noexcept;

} // namespace brivane::logger
