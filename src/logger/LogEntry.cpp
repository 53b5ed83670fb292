/*
 * Encodes log entries as JSON objects with the keys severity, timestamp, message and sessionName,
 * kept in that order. It encodes either one entry or a batch as an array.
 */
#include "brivane/logger/LogEntry.h"

#include <nlohmann/json.hpp>

namespace brivane::logger {

namespace {

nlohmann::ordered_json toJson(const LogEntry& entry) {
    nlohmann::ordered_json object;
    object["severity"] = LogEntry::severity(entry.level);
    object["timestamp"] = entry.timestamp;
    object["message"] = entry.message;
    object["sessionName"] = entry.sessionID;
    return object;
}

std::string dump(const nlohmann::ordered_json& json) {
    // The output is compact and keeps non-ASCII characters as they are. Invalid UTF-8 is replaced
    // instead of raising an exception.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

// The system and process levels are reported as "INFO". Every other level uses its own label, so
// warn becomes "WARNING".
std::string_view LogEntry::severity(Level level) noexcept {
    switch (level) {
    case Level::system:
    case Level::process:
        return "INFO";
    default:
        return levelText(level);
    }
}

std::string LogEntry::encoded() const {
    return dump(toJson(*this));
}

std::string LogEntry::encode(const std::vector<LogEntry>& batch) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& entry : batch) {
        array.push_back(toJson(entry));
    }
    return dump(array);
}

} // namespace brivane::logger
