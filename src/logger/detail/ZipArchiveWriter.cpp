#include "detail/ZipArchiveWriter.h"

#include "detail/RegularFile.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

namespace brivane::logger::detail {

namespace {

constexpr unsigned kEntryMode = 0100600;      // a plain file, the user's only
constexpr unsigned long kMadeOnUnix = 3 << 8; // so readers take the mode from the entry
constexpr unsigned long kZipVersion = 20;

// minizip opens through fopen, which follows links; the archive is opened without following one,
// and readable by the user only.
voidpf openWithoutFollowing(voidpf /*opaque*/, const void* filename, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_CREATE) == 0) {
        return nullptr; // this writer only ever creates
    }
    const int fd =
        ::open(static_cast<const char*>(filename), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return nullptr;
    }
    ::fchmod(fd, 0600); // an archive left by an older run may be readable by others
    FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

zip_fileinfo entryInfo(std::time_t modified) {
    zip_fileinfo info{};
    std::tm local{};
    localtime_r(&modified, &local);
    info.tmz_date.tm_sec = static_cast<unsigned>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<unsigned>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<unsigned>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<unsigned>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<unsigned>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<unsigned>(local.tm_year + 1900);
    info.external_fa = static_cast<uLong>(kEntryMode) << 16;
    return info;
}

} // namespace

ZipArchiveWriter::Result ZipArchiveWriter::write(const std::filesystem::path& archive,
                                                 const std::vector<std::filesystem::path>& files) {
    zlib_filefunc64_def io{};
    fill_fopen64_filefunc(&io);
    io.zopen64_file = openWithoutFollowing;
    zipFile zip = zipOpen2_64(archive.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
    if (zip == nullptr) {
        struct stat status {};
        const bool link = ::lstat(archive.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
        return {"cannot create " + archive.string() + (link ? ": it is a symbolic link" : ""), {}};
    }
    Result result;
    auto& error = result.error;
    std::size_t added = 0;
    for (const auto& file : files) {
        std::string reason;
        std::time_t modified = 0;
        const auto read = RegularFile::read(file, &reason, &modified);
        if (!read) {
            // As the records and the mail do: one entry that cannot be read leaves the others whole.
            result.leftOut.push_back(reason);
            continue;
        }
        const std::string& content = *read;
        const zip_fileinfo info = entryInfo(modified);
        const std::string name = file.filename().string();
        if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                    nullptr, 0, kMadeOnUnix | kZipVersion, 0,
                                    content.size() >= 0xffffffffULL ? 1 : 0) != ZIP_OK) {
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
        ++added;
    }
    if (!error && added == 0) {
        error = "no log file could be read";
    }
    if (zipClose(zip, nullptr) != ZIP_OK && !error) {
        error = "cannot finish " + archive.string();
    }
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(archive, ignored);
    }
    return result;
}

} // namespace brivane::logger::detail
