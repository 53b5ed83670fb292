#include "detail/ZipArchiveWriter.h"

#include "detail/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace brivane::logger::detail {

static_assert(ZipArchiveWriter::kDefaultLevel == Z_DEFAULT_COMPRESSION);

namespace {

constexpr unsigned kEntryMode = 0100600;      // a plain file, the user's only
constexpr unsigned long kMadeOnUnix = 3 << 8; // so readers take the mode from the entry
constexpr unsigned long kZipVersion = 20;
constexpr std::uint64_t kZip64From = 0xffffffffULL;
// What one write hands to the compressor; fits `unsigned`, which minizip takes.
constexpr std::size_t kChunkBytes = 1024 * 1024;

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

// Adds the file open at `fd` as one entry of what it held when it was opened (a log still written
// to keeps growing). Returns the reason when that is not stored whole.
std::optional<std::string> addEntry(zipFile zip, int fd, const struct stat& status, const std::string& name,
                                    int level) {
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // From 4 GiB on the sizes need the zip64 fields; the entry asks for them before it is written.
    const int zip64 = size >= kZip64From ? 1 : 0;
    const zip_fileinfo info = entryInfo(status.st_mtime);
    if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level,
                                0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                kMadeOnUnix | kZipVersion, 0, zip64) != ZIP_OK) {
        return "cannot add " + name;
    }
    std::optional<std::string> failure;
    std::vector<char> chunk(kChunkBytes);
    for (std::uint64_t at = 0; at < size && !failure;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - at));
        const ssize_t got = ::pread(fd, chunk.data(), want, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // Shorter than when it was opened, or unreadable: the entry would not hold what it says.
            failure = "cannot read " + name + ": " + (got < 0 ? std::strerror(errno) : "it was cut short");
        } else if (zipWriteInFileInZip(zip, chunk.data(), static_cast<unsigned>(got)) != ZIP_OK) {
            failure = "cannot write " + name;
        } else {
            at += static_cast<std::uint64_t>(got);
        }
    }
    if (zipCloseFileInZip(zip) != ZIP_OK && !failure) {
        failure = "cannot write " + name;
    }
    return failure;
}

} // namespace

ZipArchiveWriter::Result ZipArchiveWriter::write(const std::filesystem::path& archive,
                                                 const std::vector<std::filesystem::path>& files, int level) {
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
        // Read in pieces: a log file may be larger than the memory there is to hold it.
        std::string reason;
        struct stat status {};
        const int fd = RegularFile::open(file, status, &reason);
        if (fd < 0) {
            // As the records and the mail do: one entry that cannot be read leaves the others whole.
            result.leftOut.push_back(reason);
            continue;
        }
        error = addEntry(zip, fd, status, file.filename().string(), level);
        ::close(fd);
        if (error) {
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
