/*
 * Builds each log line as "file - function - line N: message" and passes it with its level to the
 * shared LogManager. Only the last component of the file path is kept. composeLineForName adds
 * "()" after a bare name.
 */
#include "brivane/logger/Log.h"

#include "brivane/logger/LogManager.h"

namespace brivane::logger {

namespace {

std::string compose(std::string_view message, std::string_view file, std::string_view function,
                    std::string_view functionEnd, long line) {
    // Trailing slashes are trimmed before the cut, so "src/a.cpp/" still yields "a.cpp". A lone
    // "/" ends up empty.
    while (file.size() > 1 && file.back() == '/') {
        file.remove_suffix(1);
    }
    if (const auto slash = file.rfind('/'); slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    const std::string number = std::to_string(line);
    std::string text;
    // The fixed separators take 13 bytes; the reserve allows one more.
    text.reserve(file.size() + function.size() + functionEnd.size() + number.size() + message.size() + 14);
    text.append(file).append(" - ").append(function).append(functionEnd).append(" - line ").append(number);
    text.append(": ").append(message);
    return text;
}

} // namespace

std::string composeLine(std::string_view message, std::string_view file, std::string_view function,
                        long line) {
    return compose(message, file, function, {}, line);
}

std::string composeLineForName(std::string_view message, std::string_view file, std::string_view bareName,
                               long line) {
    return compose(message, file, bareName, "()", line);
}

void log(std::string_view message, Level level, std::string_view file, std::string_view function, long line) {
    LogManager::shared().log(composeLine(message, file, function, line), level);
}

void logForName(std::string_view message, Level level, std::string_view file, std::string_view bareName,
                long line) {
    LogManager::shared().log(composeLineForName(message, file, bareName, line), level);
}

} // namespace brivane::logger
