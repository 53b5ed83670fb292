#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::services {

// An incremental reader of a `text/event-stream` body. Bytes may arrive split at any point; each
// complete event (terminated by a blank line) is handed back once. Lines may end in LF, CRLF or CR.
// Comment lines (":" first) are skipped; several "data" lines of one event are joined with LF.
//
// Plain C++ on purpose: the fuzzer builds it without Qt.
class ServerSentEventParser {
  public:
    struct Event {
        std::string type; // "event" field, empty when not given
        std::string data; // "data" lines joined with "\n"
        friend bool operator==(const Event&, const Event&) = default;
    };

    // A line longer than this (or an event with more data) marks the stream as overflowed: a
    // server that never ends a line must not make us buffer without end.
    static constexpr std::size_t kDefaultMaxEventBytes = 16U * 1024U * 1024U;

    explicit ServerSentEventParser(std::size_t maxEventBytes = kDefaultMaxEventBytes)
        : maxEventBytes_(maxEventBytes) {}

    // Consumes the bytes and answers the events they complete, in order. After an overflow it
    // answers nothing more.
    std::vector<Event> feed(std::string_view bytes);

    // True once a line or an event grew beyond the limit.
    bool overflowed() const noexcept { return overflowed_; }

  private:
    void takeLine(std::string_view line, std::vector<Event>& out);
    void dispatch(std::vector<Event>& out);

    std::size_t maxEventBytes_;
    std::string line_;
    std::string data_;
    std::string type_;
    bool hasData_ = false;
    bool skipLeadingLf_ = false; // the previous chunk ended in CR; a LF next belongs to it
    bool atStart_ = true;        // a byte-order mark is dropped only before the first line
    bool overflowed_ = false;
};

} // namespace brivane::services
