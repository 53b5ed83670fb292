#pragma once

namespace brivane::logger {

// How the hub hands a message to its sinks.
enum class LoggingConcurrencyMode {
    syncSerial,     // the caller waits until every chosen sink has written
    asyncSerial,    // the caller returns at once; sinks run one after another on the serial queue
    syncConcurrent, // the caller waits for the choice of sinks; sinks run in parallel
};

} // namespace brivane::logger
