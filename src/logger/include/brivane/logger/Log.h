#pragma once

#include "brivane/logger/Level.h"

#include <source_location>
#include <string>
#include <string_view>

namespace brivane::logger {

// The logging call of the whole program. It joins the source file's name, " - ", the function,
// " - line ", the line and ": " before the message, and hands the line to LogManager::shared().
void log(std::string_view message, Level level,
         const std::source_location& where = std::source_location::current());
void log(std::string_view message, Level level, std::string_view file, std::string_view function, long line);

// "File.cpp - function - line 12: message", from a full source path.
std::string composeLine(std::string_view message, std::string_view file, std::string_view function,
                        long line);

} // namespace brivane::logger
