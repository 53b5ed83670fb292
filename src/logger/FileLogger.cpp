/*
 * Forwards each message to a FileLoggerManager, the shared one by default, with a prefix built
 * from the level and the manager's clock time; flushing is also left to the manager.
 */
#include "brivane/logger/FileLogger.h"

#include "brivane/logger/LinePrefix.h"

namespace brivane::logger {

FileLogger::FileLogger() : FileLogger(FileLoggerManager::shared()) {}

FileLogger::FileLogger(std::shared_ptr<FileLoggerManager> manager) : manager_(std::move(manager)) {}

void FileLogger::log(const std::string& message, Level level) {
    manager_->writeLine(message, linePrefix(level, manager_->clock().now()));
}

void FileLogger::flush() {
    manager_->flush();
}

} // namespace brivane::logger
