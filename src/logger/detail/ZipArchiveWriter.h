#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brivane::logger::detail {

// Writes files into one zip archive, one deflated entry per file named by its file name.
class ZipArchiveWriter {
  public:
    // Replaces any file at `archive`. Returns the error's description on failure.
    static std::optional<std::string> write(const std::filesystem::path& archive,
                                            const std::vector<std::filesystem::path>& files);
};

} // namespace brivane::logger::detail
