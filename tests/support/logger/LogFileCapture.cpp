/*
 * Attaches a file sink at all levels to the shared log manager for the object's lifetime, writing
 * into a temporary directory. It reads the written file back as records, and every read first
 * flushes the manager so pending lines are on disk.
 */
#include "support/LogFileCapture.h"

#include "brivane/logger/LogManager.h"
#include "brivane/logger/MemorySettingsStore.h"

namespace brivane::test {

// documents_ is declared before manager_, so the temporary directory exists when its path is
// passed here.
LogFileCapture::LogFileCapture()
    : manager_(std::make_shared<logger::FileLoggerManager>(logger::FileLoggerEnvironment{
          std::make_shared<logger::MemorySettingsStore>(), documents_.path().toStdString()})),
      sink_(std::make_shared<logger::FileSink>(manager_)) {
    sink_->setLevels(std::vector<logger::Level>(logger::kAllLevels.begin(), logger::kAllLevels.end()));
    // Lines logged before this point still on their way must not reach the file.
    logger::LogManager::shared().flush();
    logger::LogManager::shared().add(sink_);
}

LogFileCapture::~LogFileCapture() {
    // Flushing first lets queued lines reach the sink before it is removed.
    logger::LogManager::shared().flush();
    logger::LogManager::shared().removeSink<logger::FileSink>();
}

std::vector<logger::LogFileRecord> LogFileCapture::records() const {
    logger::LogManager::shared().flush();
    const logger::LogFileRecords read = manager_->readRecords();
    std::vector<logger::LogFileRecord> records;
    for (std::size_t i = 0; i < read.size(); ++i) {
        records.push_back(read.record(i));
    }
    return records;
}

std::vector<logger::LogFileRecord> LogFileCapture::recordsContaining(const std::string& part) const {
    std::vector<logger::LogFileRecord> found;
    for (const auto& record : records()) {
        if (record.body.find(part) != std::string::npos) {
            found.push_back(record);
        }
    }
    return found;
}

} // namespace brivane::test
