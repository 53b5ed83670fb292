#include "brivane/logger/sinks/ConsoleSink.h"

#include "brivane/logger/LinePrefix.h"

namespace brivane::logger {

void ConsoleSink::log(const std::string& message, Level level) {
    std::string line = linePrefix(level);
    line.reserve(line.size() + message.size() + 2);
    line.append(" ").append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), out_);
}

void ConsoleSink::flush() {
    std::fflush(out_);
}

} // namespace brivane::logger
