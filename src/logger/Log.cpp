#include "brivane/logger/Log.h"

#include "brivane/logger/LogManager.h"

namespace brivane::logger {

std::string composeLine(std::string_view message, std::string_view file, std::string_view function,
                        long line) {
    while (file.size() > 1 && file.back() == '/') {
        file.remove_suffix(1);
    }
    if (const auto slash = file.rfind('/'); slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    const std::string number = std::to_string(line);
    std::string text;
    text.reserve(file.size() + function.size() + number.size() + message.size() + 14);
    text.append(file)
        .append(" - ")
        .append(function)
        .append(" - line ")
        .append(number)
        .append(": ")
        .append(message);
    return text;
}

void log(std::string_view message, Level level, std::string_view file, std::string_view function, long line) {
    LogManager::shared().log(composeLine(message, file, function, line), level);
}

void log(std::string_view message, Level level, const std::source_location& where) {
    log(message, level, where.file_name(), where.function_name(), static_cast<long>(where.line()));
}

} // namespace brivane::logger
