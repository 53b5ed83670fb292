/*
 * Hands each line to the shared FileLoggerManager, which writes it into its ring of daily files.
 */
#include "brivane/logger/sinks/FileSink.h"

#include "brivane/logger/LinePrefix.h"

namespace brivane::logger {

FileSink::FileSink() : FileSink(FileLoggerManager::shared()) {}

FileSink::FileSink(std::shared_ptr<FileLoggerManager> manager) : manager_(std::move(manager)) {}

void FileSink::log(const std::string& message, Level level) {
    // The prefix's time comes from the manager's clock, so each line's time follows that clock.
    manager_->writeLine(message, linePrefix(level, manager_->clock().now()));
}

void FileSink::flush() {
    manager_->flush();
}

} // namespace brivane::logger
