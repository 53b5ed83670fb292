#pragma once

#include "brivane/logger/Level.h"
#include "brivane/logger/detail/FunctionName.h"

#include <source_location>
#include <string>
#include <string_view>

namespace brivane::logger {

// The logging call of the whole program. It joins the source file's name, " - ", the function,
// " - line ", the line and ": " before the message, and hands the line to LogManager::shared().
// Without an explicit function text the function's own name followed by "()" is used ("refresh()"),
// not the compiler's full signature, which would crowd the message out of the log viewer.
inline void log(std::string_view message, Level level,
                const std::source_location& where = std::source_location::current());
void log(std::string_view message, Level level, std::string_view file, std::string_view function, long line);

// "File.cpp - function - line 12: message", from a full source path.
std::string composeLine(std::string_view message, std::string_view file, std::string_view function,
                        long line);
// The same with the function text "name()" made from a bare name.
std::string composeLineForName(std::string_view message, std::string_view file, std::string_view bareName,
                               long line);
void logForName(std::string_view message, Level level, std::string_view file, std::string_view bareName,
                long line);

inline void log(std::string_view message, Level level, const std::source_location& where) {
    // Inline, so that the name is cut out of the signature at compile time where the optimiser can.
    logForName(message, level, where.file_name(), FunctionName::bare(where.function_name()),
               static_cast<long>(where.line()));
}

} // namespace brivane::logger
