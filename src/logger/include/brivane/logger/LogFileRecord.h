#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace brivane::logger {

// One record read back from the log files: the bracketed level and time, and the message with
// its closing line feed.
//
// Records are equal when their headers are equal and then their bodies (byte for byte); the hash
// below takes the header and then the body, so equal records hash alike and a list can use the
// whole record as a row's identity.
struct LogFileRecord {
    std::string header;
    std::string body;

    bool operator==(const LogFileRecord&) const = default;
};

} // namespace brivane::logger

template <> struct std::hash<brivane::logger::LogFileRecord> {
    std::size_t operator()(const brivane::logger::LogFileRecord& record) const noexcept {
        // The header's hash, with the body's folded in; the header's length is part of it, so
        // ("[INFO]", " x") and ("[INFO] ", "x") differ.
        std::size_t seed = std::hash<std::string_view>{}(record.header) ^ record.header.size();
        seed ^=
            std::hash<std::string_view>{}(record.body) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};
