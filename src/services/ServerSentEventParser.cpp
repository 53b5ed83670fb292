/*
 * Splits a streamed event body into lines across chunk boundaries and hands out the event being
 * built at each blank line. Between calls, feed keeps the unfinished line in line_ and the pending
 * event in data_ and type_. takeLine reads one line and dispatch emits and resets the event. Once
 * overflowed_ is set, feed drops both buffers and returns nothing more.
 */
#include "services/ServerSentEventParser.h"

namespace brivane::services {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}

std::vector<ServerSentEventParser::Event> ServerSentEventParser::feed(std::string_view bytes) {
    std::vector<Event> out;
    std::size_t pos = 0;
    while (pos < bytes.size() && !overflowed_) {
        // A CR at the end of the previous chunk already ended its line. A LF at the start of this
        // chunk is the rest of that CRLF, not a blank line that would dispatch an event.
        if (skipLeadingLf_) {
            skipLeadingLf_ = false;
            if (bytes[pos] == '\n') {
                ++pos;
                continue;
            }
        }
        const std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            line_.append(bytes.substr(pos));
            if (line_.size() > maxEventBytes_) {
                overflowed_ = true;
            }
            break;
        }
        line_.append(bytes.substr(pos, end - pos));
        if (line_.size() > maxEventBytes_) {
            overflowed_ = true; // the same whether the line came in one read or in many
            break;
        }
        // "a\r\nb" moves pos past both bytes. "a\r" at the end of a chunk sets skipLeadingLf_
        // instead, so that a LF starting the next chunk is dropped.
        if (bytes[end] == '\r') {
            if (end + 1 < bytes.size()) {
                pos = bytes[end + 1] == '\n' ? end + 2 : end + 1;
            } else {
                skipLeadingLf_ = true;
                pos = end + 1;
            }
        } else {
            pos = end + 1;
        }
        // The swap leaves line_ empty for the next line and hands over the finished one without a
        // copy.
        std::string line;
        line.swap(line_);
        takeLine(line, out);
    }
    if (overflowed_) {
        line_.clear();
        data_.clear();
    }
    return out;
}

void ServerSentEventParser::takeLine(std::string_view line, std::vector<Event>& out) {
    if (atStart_) {
        atStart_ = false;
        if (line.starts_with(kByteOrderMark)) {
            line.remove_prefix(kByteOrderMark.size());
        }
    }
    if (line.empty()) {
        dispatch(out);
        return;
    }
    if (line.front() == ':') {
        return; // comment or keep-alive
    }
    std::string_view field = line;
    std::string_view value;
    // A line with no colon is a field name with an empty value, so a bare "data" line adds an
    // empty data line.
    if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
        field = line.substr(0, colon);
        value = line.substr(colon + 1);
        if (value.starts_with(' ')) {
            value.remove_prefix(1);
        }
    }
    if (field == "data") {
        // The lines "a" and "b" give "a\nb". The first line adds no leading LF.
        if (hasData_) {
            data_.push_back('\n');
        }
        data_.append(value);
        hasData_ = true;
        if (data_.size() > maxEventBytes_) {
            overflowed_ = true;
        }
    } else if (field == "event") {
        type_.assign(value);
    }
    // "id", "retry" and unknown fields mean nothing to a single request.
}

void ServerSentEventParser::dispatch(std::vector<Event>& out) {
    // An event with no data line, such as one with only "event:", is dropped, but its type is
    // still reset.
    if (hasData_) {
        out.push_back(Event{std::move(type_), std::move(data_)});
    }
    type_.clear();
    data_.clear();
    hasData_ = false;
}

} // namespace brivane::services
