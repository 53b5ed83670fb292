#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace brivane::logger::detail {

// Reads a whole file that must be a plain file: not a folder, a device, a pipe (which would block)
// or a symbolic link (which could hand out a file that is not a log). Never throws.
class RegularFile {
  public:
    // The bytes, or nothing with `error` (when given) set to the reason. `modified` (when given)
    // receives the file's modification time.
    static std::optional<std::string> read(const std::filesystem::path& file, std::string* error = nullptr,
                                           std::time_t* modified = nullptr);
    // Opens the file for reading in pieces (one too large to hold in memory): its descriptor, which the
    // caller closes, with `status` filled; -1 with `error` (when given) set to the reason.
    static int open(const std::filesystem::path& file, struct ::stat& status, std::string* error = nullptr);
    // At most the last `maxBytes` bytes; `skipped` receives how many came before them.
    static std::optional<std::string> readTail(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                               std::uintmax_t& skipped);
};

} // namespace brivane::logger::detail
