#pragma once

#include <string>

namespace brivane::logger {

// One record read back from the log files: the bracketed level and time, and the message with
// its closing line feed.
struct LogFileRecord {
    std::string header;
    std::string body;

    bool operator==(const LogFileRecord&) const = default;
};

} // namespace brivane::logger
