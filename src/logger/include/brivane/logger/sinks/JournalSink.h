#pragma once

#include "brivane/logger/LogClock.h"
#include "brivane/logger/Sink.h"

#include <string>
#include <vector>

namespace brivane::logger {

// Writes each message as one entry of the systemd journal, under the subsystem and category it was
// made with.
//
// The entry's MESSAGE is the line prefix, a blank and the message; the message is sent as a field of
// its own, never used as a format, so percent signs and line feeds arrive unchanged. The subsystem is
// also the entry's SYSLOG_IDENTIFIER. The journal has no way to mark a field private: whatever is
// logged here is readable by everyone allowed to read the journal.
class JournalSink final : public Sink {
  public:
    JournalSink(std::string subsystem, std::string category);

    const std::string& subsystem() const noexcept { return subsystem_; }
    const std::string& category() const noexcept { return category_; }

    void log(const std::string& message, Level level) override;

    // The "NAME=value" fields of one entry, in the order they are sent; `at` is the time of the prefix.
    std::vector<std::string> journalFields(const std::string& message, Level level, TimePoint at) const;

  private:
    std::string subsystem_;
    std::string category_;
};

} // namespace brivane::logger
