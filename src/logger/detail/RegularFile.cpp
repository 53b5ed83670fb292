#include "detail/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivane::logger::detail {

std::optional<std::string> RegularFile::read(const std::filesystem::path& file, std::string* error,
                                             std::time_t* modified) {
    const auto fail = [&](const char* reason) -> std::optional<std::string> {
        if (error != nullptr) {
            *error = file.string() + ": " + reason;
        }
        return std::nullopt;
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return fail(errno == ELOOP ? "is a symbolic link" : std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail("is not a regular file");
    }
    if (modified != nullptr) {
        *modified = status.st_mtime;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int code = errno;
            ::close(fd);
            return fail(std::strerror(code));
        }
        if (got == 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

} // namespace brivane::logger::detail
