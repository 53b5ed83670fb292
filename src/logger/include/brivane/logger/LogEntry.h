#pragma once

#include "brivane/logger/Level.h"

#include <string>
#include <string_view>
#include <vector>

namespace brivane::logger {

// One message as the web sink sends it.
//
// Encoded as a JSON object with the members "severity", "timestamp" (milliseconds since 1970, with
// fraction), "message" (without a line prefix) and "sessionName" (the session id's upper-case text),
// in that order. A batch encodes as a JSON array of such objects.
struct LogEntry {
    Level level = Level::info;
    double timestamp = 0;
    std::string message;
    std::string sessionID; // the session id's upper-case UUID text

    // The level's own text, except that system and process are sent as "INFO".
    static std::string_view severity(Level level) noexcept;

    std::string encoded() const;
    // Bytes that are not UTF-8 are sent as U+FFFD instead of failing the batch.
    static std::string encode(const std::vector<LogEntry>& batch);

    bool operator==(const LogEntry&) const = default;
};

} // namespace brivane::logger
