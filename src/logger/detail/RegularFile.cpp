/*
 * Opens a path as a plain file and reads it with pread, either whole or only its last bytes.
 * open() is the one gate: it refuses a final symbolic link and anything fstat does not report as a
 * regular file. Both read() and readTail() go through readFrom(), which uses the size fstat gave
 * at opening to choose where reading starts. Failures come back as an empty optional, with a
 * reason when the caller passed a string.
 */
#include "detail/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivane::logger::detail {

namespace {

std::optional<std::string> readFrom(const std::filesystem::path& file, std::string* error,
                                    std::time_t* modified, std::uintmax_t maxBytes, std::uintmax_t* skipped) {
    struct stat status {};
    const int fd = RegularFile::open(file, status, error);
    if (fd < 0) {
        return std::nullopt;
    }
    if (modified != nullptr) {
        *modified = status.st_mtime;
    }
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    // Example: a 10,000-byte file with maxBytes 4,000 starts at 6,000 and reports 6,000 skipped;
    // with maxBytes at least the size, start is 0.
    const std::uintmax_t start = size > maxBytes ? size - maxBytes : 0;
    if (skipped != nullptr) {
        *skipped = start;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(size - start));
    char chunk[64 * 1024];
    auto at = static_cast<off_t>(start);
    for (;;) {
        // A tail ends where the file ended when it was opened; a whole file is read to its end.
        const std::uintmax_t left =
            start + maxBytes - std::min(start + maxBytes, static_cast<std::uintmax_t>(at));
        // Continuing the example, start + maxBytes is 10,000, so left reaches 0 at offset 10,000
        // even if the file has grown. For read(), start is 0 and the sum is UINTMAX_MAX, so only
        // end of file stops the loop.
        if (left == 0) {
            break;
        }
        const ssize_t got =
            ::pread(fd, chunk, static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof chunk, left)), at);
        // An interrupted pread is retried at the same offset.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // errno is saved first because close() may overwrite it.
            const int code = errno;
            ::close(fd);
            if (error != nullptr) {
                *error = file.string() + ": " + std::strerror(code);
            }
            return std::nullopt;
        }
        // A file that shrank after opening ends the loop early, and the shorter text is returned.
        if (got == 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
        at += got;
    }
    ::close(fd);
    return text;
}

} // namespace

int RegularFile::open(const std::filesystem::path& file, struct ::stat& status, std::string* error) {
    const auto fail = [&](const char* reason) {
        if (error != nullptr) {
            *error = file.string() + ": " + reason;
        }
        return -1;
    };
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer; O_NOFOLLOW makes a final
    // symbolic link fail with ELOOP, which is reported as such.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return fail(errno == ELOOP ? "is a symbolic link" : std::strerror(errno));
    }
    // The descriptor is closed here because on -1 the caller has nothing to close.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail("is not a regular file");
    }
    return fd;
}

std::optional<std::string> RegularFile::read(const std::filesystem::path& file, std::string* error,
                                             std::time_t* modified) {
    // UINTMAX_MAX as the limit makes start 0, so the whole file is read, and no skip count is
    // wanted.
    return readFrom(file, error, modified, UINTMAX_MAX, nullptr);
}

std::optional<std::string> RegularFile::readTail(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                                 std::uintmax_t& skipped) {
    return readFrom(file, nullptr, nullptr, maxBytes, &skipped);
}

} // namespace brivane::logger::detail
