#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brivane::logger::detail {

// Writes files into one zip archive, one deflated entry per file named by its file name, each file
// read in pieces as it was when its entry began.
class ZipArchiveWriter {
  public:
    struct Result {
        // The failure's description; no archive is left behind then.
        std::optional<std::string> error;
        // The files that could not be read, each as "<path>: <reason>"; the archive holds the others.
        std::vector<std::string> leftOut;
    };

    // Replaces any file at `archive`. Fails when no file can be read at all, and when an entry cannot
    // be stored whole. Entries of 4 GiB and more are written in the zip64 form. `level` is the
    // deflate level (the log archive uses zlib's default).
    static Result write(const std::filesystem::path& archive, const std::vector<std::filesystem::path>& files,
                        int level = kDefaultLevel);

    static constexpr int kDefaultLevel = -1; // Z_DEFAULT_COMPRESSION
};

} // namespace brivane::logger::detail
