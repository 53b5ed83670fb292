#pragma once

#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/Sink.h"

namespace brivane::logger {

// The sink that keeps the log on disk, in the ring of daily files of its FileLoggerManager.
class FileSink final : public Sink {
  public:
    FileSink(); // bound to FileLoggerManager::shared()
    explicit FileSink(std::shared_ptr<FileLoggerManager> manager);

    const std::shared_ptr<FileLoggerManager>& fileLoggerManager() const noexcept { return manager_; }

    // The manager's ring size: the one stored number, whoever changed it last.
    int numOfLogFiles() const { return manager_->numOfLogFiles(); }
    void setNumOfLogFiles(int count) { manager_->setNumOfLogFiles(count); }

    void log(const std::string& message, Level level) override;
    void flush() override;
    std::uint64_t takeLostLineCount() override { return manager_->takeLostLineCount(); }
    std::uint64_t takeUnrecordedLostLines() override { return manager_->takeUnrecordedLostLines(); }

    std::vector<LogFileRecord> logFileRecords() const { return manager_->logFileRecords(); }
    std::optional<std::vector<std::filesystem::path>> logFilePaths() const {
        return manager_->logFilePaths();
    }
    std::optional<std::filesystem::path> archivedLogFilesPath() const {
        return manager_->archivedLogFilesPath();
    }
    std::optional<std::uintmax_t> archivedLogFilesSize() const { return manager_->archivedLogFilesSize(); }
    void deleteAllLogFiles() { manager_->deleteAllLogFiles(); }

  private:
    std::shared_ptr<FileLoggerManager> manager_;
};

} // namespace brivane::logger
