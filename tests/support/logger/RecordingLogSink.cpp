/*
 * Collects each delivered log line with its level, guarded by a mutex shared by log() and lines().
 * lines() flushes the shared manager first, so everything submitted earlier is included. attach()
 * registers a new sink, and the returned Attachment removes it when destroyed.
 */
#include "support/RecordingLogSink.h"

#include "brivane/logger/LogManager.h"

namespace brivane::test {

RecordingLogSink::RecordingLogSink() {
    setLevels(std::vector<logger::Level>(logger::kAllLevels.begin(), logger::kAllLevels.end()));
}

void RecordingLogSink::log(const std::string& message, logger::Level level) {
    const std::lock_guard lock(mutex_);
    lines_.emplace_back(message, level);
}

std::vector<std::pair<std::string, logger::Level>> RecordingLogSink::lines() const {
    logger::LogManager::shared().flush();
    const std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so callers can read it while logging goes on.
    return lines_;
}

std::vector<std::string> RecordingLogSink::linesContaining(const std::string& part) const {
    std::vector<std::string> found;
    for (const auto& [line, level] : lines()) {
        if (line.find(part) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

RecordingLogSink::Attachment RecordingLogSink::attach() {
    auto sink = std::make_shared<RecordingLogSink>();
    // Lines logged before this point still on their way must not reach the new sink.
    logger::LogManager::shared().flush();
    logger::LogManager::shared().add(sink);
    return Attachment{sink};
}

RecordingLogSink::Attachment::~Attachment() {
    logger::LogManager::shared().flush();
    logger::LogManager::shared().removeSink<RecordingLogSink>();
}

} // namespace brivane::test
