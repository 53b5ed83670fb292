#pragma once

#include "brivane/logger/Sink.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace brivane::test {

// A log sink that keeps every line it gets, at every level. attach() registers one with the
// program's log hub for the life of the returned handle.
class RecordingLogSink final : public logger::Sink {
  public:
    RecordingLogSink();

    void log(const std::string& message, logger::Level level) override;
    // Every line so far, after the hub has delivered everything submitted before.
    std::vector<std::pair<std::string, logger::Level>> lines() const;
    // Lines containing `part`.
    std::vector<std::string> linesContaining(const std::string& part) const;

    struct Attachment {
        std::shared_ptr<RecordingLogSink> sink;
        ~Attachment();
        RecordingLogSink* operator->() const { return sink.get(); }
    };
    static Attachment attach();

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, logger::Level>> lines_;
};

} // namespace brivane::test
