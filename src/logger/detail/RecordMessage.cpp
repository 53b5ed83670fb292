#include "detail/RecordMessage.h"

#include "brivane/logger/LogFileRecords.h"
#include "detail/Utf8Text.h"

namespace brivane::logger::detail {

void RecordMessage::append(std::string& out, std::string_view message) {
    const std::size_t begin = out.size();
    Utf8Text::appendRepaired(out, message);
    // Same length, changed in place. Round brackets are no character of the marker, so a rounded
    // marker never becomes part of another, and markers cannot overlap.
    constexpr std::string_view marker = LogFileRecords::kMarker;
    for (auto at = out.find(marker, begin); at != std::string::npos; at = out.find(marker, at)) {
        out[at] = '(';
        out[at + marker.size() - 1] = ')';
    }
}

} // namespace brivane::logger::detail
