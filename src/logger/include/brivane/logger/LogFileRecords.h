#pragma once

#include "brivane/logger/LogFileRecord.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::logger {

// The records of some log files, read once: each file's text kept whole (bad bytes replaced) and
// where each record lies in it, so that a ring of any size costs little more than its text and a
// record becomes a LogFileRecord only when it is asked for.
//
// A file is split at every "[Selvo-Logger]"; what stands before the first marker is dropped, and each
// piece is parsed by `parse` (FileLoggerManager::parseRecord gives the same record).
class LogFileRecords {
  public:
    // Where a piece's header and body lie in it. The header is piece[headerBegin, headerEnd) and, when
    // the piece has no "]", a "]" added after it; the body is piece[bodyBegin, end).
    struct Slices {
        std::size_t headerBegin = 0;
        std::size_t headerEnd = 0;
        bool headerClosed = true;
        std::size_t bodyBegin = 0;
    };
    static Slices parse(std::string_view piece) noexcept;

    // Reads `files` in their order; missing and unreadable files add nothing. `newestFirst` gives the
    // order in which they were written, newest first: when the files hold more than `maxBytes`, the
    // newest text is kept (the file that crosses the limit from its end, whole records only) and the
    // rest is left out. Stops early, with what it has, once `cancelled` is set.
    static LogFileRecords read(const std::vector<std::filesystem::path>& files,
                               const std::vector<std::size_t>& newestFirst = {},
                               std::size_t maxBytes = SIZE_MAX, const std::atomic<bool>* cancelled = nullptr);

    std::size_t size() const noexcept { return records_.size(); }
    bool empty() const noexcept { return records_.empty(); }
    LogFileRecord record(std::size_t index) const;
    // The bytes of log text held, and those left out for the limit.
    std::size_t textBytes() const noexcept;
    std::uintmax_t leftOutBytes() const noexcept { return leftOutBytes_; }

  private:
    struct Record {
        std::uint32_t text;  // index into texts_
        std::uint32_t piece; // where the piece begins in that text, after the marker
        std::uint32_t end;   // where it ends
    };
    void addText(std::string text);

    std::vector<std::string> texts_;
    std::vector<Record> records_;
    std::uintmax_t leftOutBytes_ = 0;
};

} // namespace brivane::logger
