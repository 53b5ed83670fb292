#pragma once

#include <string>
#include <string_view>

namespace brivane::logger::detail {

// A message as a log record holds it. The reader starts a record at every marker, also in the middle
// of a line, so a marker inside a message (from a service, a file name, an exception) would read
// back as a record the program never wrote: it is written "(Selvo-Logger)" instead. Bad bytes are
// replaced first, so no marker forms once they are gone.
class RecordMessage {
  public:
    // Appends `message` to `out` repaired and with every marker rounded.
    static void append(std::string& out, std::string_view message);
};

} // namespace brivane::logger::detail
