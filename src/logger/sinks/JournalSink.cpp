#include "brivane/logger/sinks/JournalSink.h"

#include "brivane/logger/LinePrefix.h"
#include "detail/SystemLogType.h"

#include <sys/uio.h>
#include <systemd/sd-journal.h>

#include <utility>

namespace brivane::logger {

JournalSink::JournalSink(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

std::vector<std::string> JournalSink::journalFields(const std::string& message, Level level,
                                                    TimePoint at) const {
    std::vector<std::string> fields;
    fields.reserve(5);
    fields.push_back("MESSAGE=" + linePrefix(level, at) + " " + message);
    fields.push_back("PRIORITY=" + std::to_string(detail::journalPriority(detail::systemLogType(level))));
    // An empty identifier would hide the program's name in the journal's listing; without the field
    // the journal falls back to the process name.
    if (!subsystem_.empty()) {
        fields.push_back("SYSLOG_IDENTIFIER=" + subsystem_);
    }
    fields.push_back("SUBSYSTEM=" + subsystem_);
    fields.push_back("CATEGORY=" + category_);
    return fields;
}

void JournalSink::log(const std::string& message, Level level) {
    const auto fields = journalFields(message, level, std::chrono::system_clock::now());
    std::vector<iovec> vector;
    vector.reserve(fields.size());
    for (const auto& field : fields) {
        vector.push_back(iovec{const_cast<char*>(field.data()), field.size()});
    }
    // Without a running journal the entry is dropped; a sink has nobody to report that to.
    (void)sd_journal_sendv(vector.data(), static_cast<int>(vector.size()));
}

} // namespace brivane::logger
