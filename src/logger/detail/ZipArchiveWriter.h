#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brivane::logger::detail {

// Writes files into one zip archive, one deflated entry per file named by its file name.
class ZipArchiveWriter {
  public:
    struct Result {
        // The failure's description; no archive is left behind then.
        std::optional<std::string> error;
        // The files that could not be read, each as "<path>: <reason>"; the archive holds the others.
        std::vector<std::string> leftOut;
    };

    // Replaces any file at `archive`. Fails when no file can be read at all.
    static Result write(const std::filesystem::path& archive,
                        const std::vector<std::filesystem::path>& files);
};

} // namespace brivane::logger::detail
