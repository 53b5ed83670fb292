/*
 * Writes the given files into a new deflated zip archive, each stored under its file name alone.
 * Returns an error message, or nothing on success. The first failure stops the loop, the archive
 * is still closed, and an archive that failed is removed.
 */
#include "brivane/logger/ZipArchiveWriter.h"

#include <fstream>
#include <iterator>
#include <zip.h>
#include <zlib.h>

namespace brivane::logger {

std::optional<std::string> ZipArchiveWriter::write(const std::filesystem::path& archive,
                                                   const std::vector<std::filesystem::path>& files) {
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return "cannot create " + archive.string();
    }
    std::optional<std::string> error;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = "cannot read " + file.string();
            break;
        }
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        zip_fileinfo info{};
        const std::string name = file.filename().string();
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, content.size() >= 0xffffffffULL ? 1 : 0) != ZIP_OK) {
            error = "cannot add " + name;
            break;
        }
        const bool written =
            content.empty() ||
            zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) == ZIP_OK;
        if (zipCloseFileInZip(zip) != ZIP_OK || !written) {
            error = "cannot write " + name;
            break;
        }
    }
    // A closing failure is reported only when no earlier error was.
    if (zipClose(zip, nullptr) != ZIP_OK && !error) {
        error = "cannot finish " + archive.string();
    }
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(archive, ignored);
    }
    return error;
}

} // namespace brivane::logger
