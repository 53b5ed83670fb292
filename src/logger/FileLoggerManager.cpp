#include "brivane/logger/FileLoggerManager.h"

#include "brivane/logger/LinePrefix.h"
#include "brivane/logger/Log.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "detail/RecordMessage.h"
#include "detail/RegularFile.h"
#include "detail/Utf8Text.h"
#include "detail/ZipArchiveWriter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace brivane::logger {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;

void printLine(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
}

std::string fileUrlText(const fs::path& directory) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : directory.string()) {
        if (std::isalnum(c) != 0 || std::strchr("/-._~", c) != nullptr) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    if (url.back() != '/') {
        url += '/';
    }
    return url;
}

// Old files may hold bytes that are not UTF-8 (written before lines were repaired): they are shown
// with those bytes replaced rather than not at all.
std::optional<std::string> readText(const fs::path& file) {
    auto text = detail::RegularFile::read(file);
    if (!text) {
        return std::nullopt;
    }
    if (!detail::Utf8Text::isValid(*text)) {
        return detail::Utf8Text::repaired(*text);
    }
    return text;
}

// Opens the log folder, making it when missing, and leaves it to the user only. Never
// through a symbolic link: one in its place would point lines holding the user id anywhere, and
// change the mode of a folder that is not ours. Returns the folder's descriptor, or -errno (-ELOOP
// for a link).
int openLogFolder(const fs::path& logs) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int folder = ::open(logs.c_str(), kFlags);
    if (folder < 0 && errno == ENOENT) {
        std::error_code ignored;
        fs::create_directories(logs.parent_path(), ignored);
        if (::mkdir(logs.c_str(), 0700) == 0 || errno == EEXIST) {
            folder = ::open(logs.c_str(), kFlags);
        }
    }
    if (folder < 0) {
        const int error = errno;
        struct stat status {};
        return ::lstat(logs.c_str(), &status) == 0 && S_ISLNK(status.st_mode) ? -ELOOP : -error;
    }
    // A folder from an older run may be open to others: it loses their bits, and only those. What the
    // user set for themselves (a folder made read-only) stays.
    struct stat status {};
    if (::fstat(folder, &status) == 0 && (status.st_mode & 077) != 0) {
        ::fchmod(folder, status.st_mode & 07700);
    }
    return folder;
}

bool isSymbolicLink(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// True when the file has bytes and the last one is not a line feed: a record was cut short.
bool endsInCutLine(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size == 0) {
        return false;
    }
    char last = '\n';
    return ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

TimePoint localMidnight(TimePoint at, int dayOffset) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    parts.tm_mday += dayOffset;
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

struct SharedSlot {
    std::mutex mutex;
    FileLoggerEnvironment environment;
    std::shared_ptr<FileLoggerManager> manager;
};

SharedSlot& sharedSlot() {
    static SharedSlot slot;
    return slot;
}

} // namespace

void FileLoggerManager::setSharedEnvironment(FileLoggerEnvironment environment) {
    auto& slot = sharedSlot();
    std::lock_guard lock(slot.mutex);
    slot.environment = std::move(environment);
}

std::shared_ptr<FileLoggerManager> FileLoggerManager::shared() {
    auto& slot = sharedSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.manager) {
        slot.manager = std::make_shared<FileLoggerManager>(slot.environment);
    }
    return slot.manager;
}

FileLoggerManager::FileLoggerManager(FileLoggerEnvironment environment)
    : settings_(environment.settings ? std::move(environment.settings)
                                     : std::make_shared<MemorySettingsStore>()),
      documentsDirectory_(std::move(environment.documentsDirectory)),
      clock_(environment.clock ? std::move(environment.clock) : LogClock::system()) {
    // The log folder: the user's only, since lines hold the user id.
    if (documentsDirectory_) {
        std::error_code error;
        fs::create_directories(*documentsDirectory_, error);
        const fs::path logs = *documentsDirectory_ / "logs";
        const int folder = openLogFolder(logs);
        if (folder >= 0) {
            ::close(folder);
            logDirPath_ = logs;
            printLine("File log directory: " + fileUrlText(logs) + ".");
        } else if (folder == -ELOOP) {
            std::fprintf(
                stderr,
                "Log folder %s is a symbolic link and is not followed: no log file is written, read or "
                "removed there.\n",
                logs.c_str());
        }
    }
    // The persisted ring, written back where missing or of another type.
    dateOfLastLog_ = clock_->now();
    if (auto date = settings_->date(kDateOfLastLogKey)) {
        dateOfLastLog_ = *date;
    } else {
        settings_->setDate(kDateOfLastLogKey, dateOfLastLog_);
    }
    dayOfLastLog_ = formatLocalDay(dateOfLastLog_);
    // The count first: the position is wrapped into the ring it gives. Values out of range are
    // stored back in range, so the program and the file agree.
    if (auto count = settings_->integer(kNumOfLogFilesKey)) {
        numOfLogFiles_ = clampedNumOfLogFiles(*count);
        if (numOfLogFiles_ != *count) {
            settings_->setInteger(kNumOfLogFilesKey, numOfLogFiles_);
        }
    } else {
        settings_->setInteger(kNumOfLogFilesKey, kDefaultNumOfLogFiles);
    }
    if (auto number = settings_->integer(kCurrentLogFileNumberKey)) {
        currentLogFileNumber_ = wrappedPosition(*number, numOfLogFiles_);
        if (currentLogFileNumber_ != *number) {
            settings_->setInteger(kCurrentLogFileNumberKey, currentLogFileNumber_);
        }
    } else {
        settings_->setInteger(kCurrentLogFileNumberKey, 0);
    }
}

int FileLoggerManager::clampedNumOfLogFiles(std::int64_t count) noexcept {
    return static_cast<int>(std::clamp<std::int64_t>(count, 1, kMaxNumOfLogFiles));
}

std::int64_t FileLoggerManager::wrappedPosition(std::int64_t position, int count) noexcept {
    count = clampedNumOfLogFiles(count);
    const std::int64_t rest = position % count;
    return rest < 0 ? rest + count : rest;
}

FileLoggerManager::~FileLoggerManager() {
    std::lock_guard lock(mutex_);
    writeBufferLocked();
    closeHandleLocked();
}

std::optional<fs::path> FileLoggerManager::filePath(std::int64_t number) const {
    if (!logDirPath_) {
        return std::nullopt;
    }
    return *logDirPath_ / (std::to_string(number) + ".log");
}

std::optional<fs::path> FileLoggerManager::currentLogFilePath() const {
    std::lock_guard lock(mutex_);
    return filePath(currentLogFileNumber_);
}

std::int64_t FileLoggerManager::currentLogFileNumber() const {
    std::lock_guard lock(mutex_);
    return currentLogFileNumber_;
}

void FileLoggerManager::setCurrentLogFileNumber(std::int64_t number) {
    std::lock_guard lock(mutex_);
    setCurrentLogFileNumberLocked(number);
}

TimePoint FileLoggerManager::dateOfLastLog() const {
    std::lock_guard lock(mutex_);
    return dateOfLastLog_;
}

int FileLoggerManager::numOfLogFiles() const {
    std::lock_guard lock(mutex_);
    return numOfLogFiles_;
}

void FileLoggerManager::setNumOfLogFiles(int count) {
    std::lock_guard lock(mutex_);
    setNumOfLogFilesLocked(count);
}

bool FileLoggerManager::hasOpenHandle() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

void FileLoggerManager::setCurrentLogFileNumberLocked(std::int64_t number) {
    number = wrappedPosition(number, numOfLogFiles_);
    const std::int64_t old = std::exchange(currentLogFileNumber_, number);
    if (number == old && fd_ < 0) {
        openCurrentFileHandleLocked();
    }
    settings_->setInteger(kCurrentLogFileNumberKey, number);
    if (filePath(number)) {
        // Lines collected so far belong to the file we are leaving.
        writeBufferLocked();
        openCurrentFileHandleLocked(true);
    }
}

void FileLoggerManager::setDateOfLastLogLocked(TimePoint date) {
    dateOfLastLog_ = date;
    dayOfLastLog_ = formatLocalDay(date);
    settings_->setDate(kDateOfLastLogKey, date);
}

void FileLoggerManager::setNumOfLogFilesLocked(int count) {
    count = clampedNumOfLogFiles(count);
    if (count < numOfLogFiles_) {
        if (auto urls = logFilePathsLocked()) {
            removeFiles(*urls);
            resetLocked();
        }
    }
    numOfLogFiles_ = count;
    settings_->setInteger(kNumOfLogFilesKey, count);
}

const std::string& FileLoggerManager::dayText(TimePoint at) {
    if (at < dayStart_ || at >= dayEnd_) {
        dayStart_ = localMidnight(at, 0);
        dayEnd_ = localMidnight(at, 1);
        dayStartText_ = formatLocalDay(at);
    }
    return dayStartText_;
}

void FileLoggerManager::rotateIfNeeded() {
    std::lock_guard lock(mutex_);
    rotateIfNeededLocked();
}

void FileLoggerManager::rotateIfNeededLocked() {
    const TimePoint now = clock_->now();
    if (dayText(now) != dayOfLastLog_) {
        setCurrentLogFileNumberLocked(currentLogFileNumber_ + 1); // wrapped there
        setDateOfLastLogLocked(now);
    }
    if (fd_ < 0) {
        openCurrentFileHandleLocked();
    }
}

void FileLoggerManager::openCurrentFileHandleLocked(bool emptied) {
    const auto url = filePath(currentLogFileNumber_);
    if (!url) {
        return;
    }
    // Inside the folder opened without following a link; the file itself is never a link either.
    const int folder = openLogFolder(*logDirPath_); // made again if it was removed while we ran
    int fd = -1;
    int error = 0;
    if (folder >= 0) {
        const std::string name = url->filename().string();
        if (emptied) {
            ::unlinkat(folder, name.c_str(), 0); // a file that cannot be removed is opened as it is
        }
        fd = ::openat(folder, name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        error = errno;
        ::close(folder);
    } else {
        error = -folder;
    }
    if (fd < 0) {
        const bool folderIsLink = folder == -ELOOP;
        const std::string what =
            folderIsLink ? "Log folder " + logDirPath_->string() : "Log file " + url->string();
        const char* why = error == ELOOP ? "is a symbolic link and is not followed" : nullptr;
        lastFailure_ =
            (folderIsLink ? "the log folder " + logDirPath_->string() : "the log file " + url->string()) +
            (why != nullptr ? std::string(" is a symbolic link")
                            : std::string(" could not be opened: ") + std::strerror(error));
        if (fd_ >= 0) {
            // The ring moved on but its next file cannot be opened: the lines go on to the file that
            // is open, and that is what the user is told (once, as this happens once per move).
            const auto open = filePath(openNumber_).value_or("?");
            if (why != nullptr) {
                std::fprintf(stderr, "%s %s. Lines go on to %s.\n", what.c_str(), why, open.c_str());
            } else {
                std::fprintf(stderr, "%s could not be opened: %s. Lines go on to %s.\n", what.c_str(),
                             std::strerror(error), open.c_str());
            }
            return;
        }
        if (!failing_) {
            if (why != nullptr) {
                std::fprintf(stderr, "%s %s. Lines are dropped until it is replaced by a %s.\n", what.c_str(),
                             why, folderIsLink ? "folder" : "file");
            } else {
                std::fprintf(stderr,
                             "%s could not be opened: %s. Lines are dropped until writing works again.\n",
                             what.c_str(), std::strerror(error));
            }
            failing_ = true;
        }
        return; // the old handle stays in place
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && (status.st_mode & 0777) != 0600) {
        ::fchmod(fd, 0600); // a file from an older run may be readable by others
    }
    replaceHandleLocked(fd);
    // After a kill or a failed write the file may end in a cut record: the next one starts a new line.
    if (endsInCutLine(fd)) {
        buffer_.insert(0, 1, '\n');
        for (auto& end : recordEnds_) {
            ++end;
        }
        lossRecordEnd_ += lossRecordEnd_ != 0 ? 1 : 0;
    }
}

void FileLoggerManager::reportFailureLocked(const char* format, const fs::path& file, int error) {
    if (!failing_) {
        std::fprintf(stderr, format, file.c_str(), std::strerror(error));
        failing_ = true;
    }
}

void FileLoggerManager::replaceHandleLocked(int fd) {
    if (fd_ >= 0 && fd_ != fd) {
        writeBufferLocked();
        ::close(fd_);
    }
    fd_ = fd;
    openNumber_ = currentLogFileNumber_;
}

void FileLoggerManager::closeHandleLocked() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void FileLoggerManager::writeLine(std::string_view message, std::string_view prefix) {
    std::lock_guard lock(mutex_);
    if (!logDirPath_) {
        return;
    }
    rotateIfNeededLocked();
    if (fd_ < 0) {
        loseLinesLocked(1, clock_->now()); // no file could be opened
        return;
    }
    queueLossRecordLocked();
    if (recordEnds_.empty()) {
        bufferSince_ = clock_->now();
    }
    buffer_.append(kMarker).append(" ").append(prefix).append(" ");
    // One bad byte must not make the whole file unreadable, and no message may start a record.
    detail::RecordMessage::append(buffer_, message);
    buffer_.append("\n");
    recordEnds_.push_back(buffer_.size());
    if (buffer_.size() >= kFlushThreshold) {
        flushLocked();
    }
}

void FileLoggerManager::flush() {
    std::lock_guard lock(mutex_);
    flushLocked();
}

void FileLoggerManager::flushLocked() {
    if (buffer_.empty() || fd_ < 0) {
        discardBufferLocked(0);
        return;
    }
    // A file removed underneath would swallow the lines: start it again.
    struct stat status {};
    if (::fstat(fd_, &status) == 0 && status.st_nlink == 0) {
        closeHandleLocked();
        openCurrentFileHandleLocked();
    }
    writeBufferLocked();
}

void FileLoggerManager::writeBufferLocked() {
    if (buffer_.empty()) {
        return;
    }
    if (fd_ < 0) {
        discardBufferLocked(0);
        return;
    }
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t written = ::write(fd_, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // Saved first: building the file's path may change errno.
            const int error = written < 0 ? errno : ENOSPC;
            const fs::path file = filePath(openNumber_).value_or("?");
            reportFailureLocked(
                "Log lines could not be written to %s: %s. Lines are dropped until writing works "
                "again.\n",
                file, error);
            lastFailure_ = "they could not be written to " + file.string() + ": " + std::strerror(error);
            discardBufferLocked(buffer_.size() - left);
            closeHandleLocked(); // the next line opens the file afresh
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
    recordEnds_.clear();
    const std::uint64_t recorded = std::exchange(lossRecordEnd_, 0) != 0 ? std::exchange(lost_, {}).count : 0;
    if (std::exchange(failing_, false)) {
        const auto file = filePath(openNumber_).value_or("?");
        if (recorded > 0) {
            std::fprintf(stderr, "Log lines are written again to %s; %llu lines were lost meanwhile.\n",
                         file.c_str(), static_cast<unsigned long long>(recorded));
        } else {
            std::fprintf(stderr, "Log lines are written again to %s.\n", file.c_str());
        }
    }
}

void FileLoggerManager::loseLinesLocked(std::uint64_t count, TimePoint since) {
    if (count == 0) {
        return;
    }
    if (lost_.count == 0) {
        lost_.first = since;
        lost_.reason = lastFailure_;
    }
    lost_.count += count;
    lost_.last = clock_->now();
    lostSinceTaken_.fetch_add(count);
}

void FileLoggerManager::discardBufferLocked(std::size_t written) {
    if (lossRecordEnd_ != 0 && written >= lossRecordEnd_) {
        lost_ = {}; // the record about the earlier losses reached the file
    }
    // A record reached the file only when its line feed did.
    const auto kept = std::upper_bound(recordEnds_.begin(), recordEnds_.end(), written);
    const auto lostLines = static_cast<std::uint64_t>(recordEnds_.end() - kept);
    buffer_.clear();
    recordEnds_.clear();
    lossRecordEnd_ = 0;
    loseLinesLocked(lostLines, bufferSince_);
}

void FileLoggerManager::queueLossRecordLocked() {
    if (lost_.count == 0 || lossRecordEnd_ != 0) {
        return;
    }
    const std::string text = std::to_string(lost_.count) + " log lines were lost between " +
                             formatLocalDateTime(lost_.first) + " and " + formatLocalDateTime(lost_.last) +
                             ": " + lost_.reason + ".";
    buffer_.append(kMarker).append(" ").append(linePrefix(Level::error, clock_->now())).append(" ");
    detail::RecordMessage::append(buffer_,
                                  composeLineForName(text, __FILE__, "writeLine", __LINE__)); // a path
    buffer_.append("\n");
    lossRecordEnd_ = buffer_.size();
}

std::uint64_t FileLoggerManager::takeUnrecordedLostLines() {
    std::lock_guard lock(mutex_);
    if (lossRecordEnd_ != 0) {
        return 0; // the record waits to be written with the next lines
    }
    return std::exchange(lost_, {}).count;
}

void FileLoggerManager::reset() {
    std::lock_guard lock(mutex_);
    resetLocked();
}

void FileLoggerManager::resetLocked() {
    writeBufferLocked();
    closeHandleLocked();
    setCurrentLogFileNumberLocked(0);
    setDateOfLastLogLocked(clock_->now());
    // A plain store: running the lowering rule here would reset again without end.
    numOfLogFiles_ = kDefaultNumOfLogFiles;
    settings_->setInteger(kNumOfLogFilesKey, kDefaultNumOfLogFiles);
}

std::optional<std::vector<fs::path>> FileLoggerManager::logFilePaths() const {
    std::lock_guard lock(mutex_);
    return logFilePathsLocked();
}

std::optional<std::vector<fs::path>> FileLoggerManager::logFilePathsLocked() const {
    if (!logDirPath_ || isSymbolicLink(*logDirPath_)) {
        return std::nullopt; // a folder replaced by a link is not listed, so nothing behind it is removed
    }
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(*logDirPath_, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".log") {
            files.push_back(it->path());
        }
    }
    if (error) {
        return std::nullopt;
    }
    return files;
}

void FileLoggerManager::removeFiles(const std::vector<fs::path>& files) const {
    for (const auto& file : files) {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

LogFileRecord FileLoggerManager::parseRecord(std::string_view piece) {
    return LogFileRecords::recordOf(piece);
}

std::optional<std::string> FileLoggerManager::readLogText(const fs::path& file) {
    return readText(file);
}

LogFileRecords FileLoggerManager::readRecords(std::size_t maxBytes,
                                              const std::atomic<bool>* cancelled) const {
    std::int64_t current = 0;
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        if (!logDirPath_ || isSymbolicLink(*logDirPath_)) {
            return {};
        }
        // Readers see every line handed to the sink so far.
        const_cast<FileLoggerManager*>(this)->flushLocked();
        current = currentLogFileNumber_;
        count = numOfLogFiles_;
    }
    // The ring from the current file on; the current file is the newest, the one before it the next.
    std::vector<fs::path> files;
    std::vector<std::size_t> newestFirst;
    for (int i = 0; i < count; ++i) {
        files.push_back(*filePath(wrappedPosition(current + i, count)));
        newestFirst.push_back(static_cast<std::size_t>(i == 0 ? 0 : count - i));
    }
    return LogFileRecords::read(files, newestFirst, maxBytes, cancelled);
}

std::vector<LogFileRecord> FileLoggerManager::logFileRecords() const {
    const LogFileRecords read = readRecords();
    std::vector<LogFileRecord> records;
    records.reserve(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        records.push_back(read.record(i));
    }
    return records;
}

std::optional<fs::path> FileLoggerManager::archivedLogFilesPath() const {
    const auto files = logFilePaths();
    if (!files || files->empty()) {
        printLine("archivedLogFilesUrl - no log files.");
        return std::nullopt;
    }
    const_cast<FileLoggerManager*>(this)->flush();
    const fs::path archive = documentsDirectory_.value_or(logDirPath_->parent_path()) / kArchiveName;
    const auto written = detail::ZipArchiveWriter::write(archive, *files);
    for (const auto& leftOut : written.leftOut) {
        printLine("archivedLogFilesUrl - left out of the archive: " + leftOut + ".");
    }
    if (written.error) {
        printLine("archivedLogFilesUrl - failed to zip log files with error: " + *written.error + ".");
        return std::nullopt;
    }
    return archive;
}

std::optional<std::uintmax_t> FileLoggerManager::archivedLogFilesSize() const {
    const auto archive = archivedLogFilesPath();
    if (!archive) {
        return std::nullopt;
    }
    std::error_code error;
    const auto size = fs::file_size(*archive, error);
    if (error) {
        return std::nullopt;
    }
    return size;
}

void FileLoggerManager::deleteAllLogFiles() {
    std::lock_guard lock(mutex_);
    if (auto urls = logFilePathsLocked()) {
        removeFiles(*urls);
        resetLocked();
    }
}

} // namespace brivane::logger
