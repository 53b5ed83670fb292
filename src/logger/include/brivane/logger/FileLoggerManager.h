#pragma once

#include "brivane/logger/LogClock.h"
#include "brivane/logger/LogFileRecord.h"
#include "brivane/logger/LogFileRecords.h"
#include "brivane/logger/SettingsStore.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivane::logger {

// What the file sink needs from the program: where its user defaults live, the folder that holds
// "logs" and the archive, and the clock.
struct FileLoggerEnvironment {
    std::shared_ptr<SettingsStore> settings;
    std::optional<std::filesystem::path> documentsDirectory;
    std::shared_ptr<LogClock> clock = LogClock::system();
};

// The state shared by every file sink: the log folder, the ring of daily files and the open file.
//
// Files are named 0.log, 1.log, ... in "<Documents>/logs". The first line of a new calendar day moves
// the ring on by one file, which is emptied first. Every operation takes one lock, so reading the
// records or changing the count is safe while the logging queue writes.
//
// Lines are collected and written together when the logging queue runs dry (or the collection
// grows large), which keeps writing cheap under load. A failed open or write loses the lines: they
// are counted (for the hub, through takeLostLineCount()), the failure is reported once on standard
// error, and the file is opened afresh for the next line. Once writing works again, the file gets one
// error record saying how many lines were lost, between which times and why, and standard error hears
// of the recovery. A log folder removed meanwhile is made again.
//
// The folder and the files are the user's only: others lose their bits on the folder (what the user
// set for themselves stays, a read-only folder too), the files are 0600, and a symbolic link in place
// of a log file is never followed.
class FileLoggerManager {
  public:
    static inline constexpr std::string_view kMarker = LogFileRecords::kMarker;
    static inline constexpr const char* kDateOfLastLogKey = "dateOfLastLog";
    static inline constexpr const char* kCurrentLogFileNumberKey = "currentLogFileNumber";
    static inline constexpr const char* kNumOfLogFilesKey = "numOfLogFiles";
    static inline constexpr int kDefaultNumOfLogFiles = 4;
    // More files than a real log folder holds; reading the records probes every one of them.
    static inline constexpr int kMaxNumOfLogFiles = 4096;
    static inline constexpr const char* kArchiveName = "log_files_archive.zip.zip";

    // Sets what the shared manager is made with; call before the first file sink is created.
    static void setSharedEnvironment(FileLoggerEnvironment environment);
    static std::shared_ptr<FileLoggerManager> shared();

    // The one range of the ring, applied to stored values and to the setters alike: a count in
    // [1, kMaxNumOfLogFiles], a position wrapped into [0, count).
    static int clampedNumOfLogFiles(std::int64_t count) noexcept;
    static std::int64_t wrappedPosition(std::int64_t position, int count) noexcept;

    explicit FileLoggerManager(FileLoggerEnvironment environment);
    ~FileLoggerManager();
    FileLoggerManager(const FileLoggerManager&) = delete;
    FileLoggerManager& operator=(const FileLoggerManager&) = delete;

    const std::optional<std::filesystem::path>& logDirPath() const noexcept { return logDirPath_; }
    std::optional<std::filesystem::path> currentLogFilePath() const;
    std::int64_t currentLogFileNumber() const;
    // Moves to that file (wrapped into the ring): it is emptied and opened.
    void setCurrentLogFileNumber(std::int64_t number);
    TimePoint dateOfLastLog() const;
    int numOfLogFiles() const;
    // A smaller count deletes every log file and resets the ring first. The count is clamped.
    void setNumOfLogFiles(int count);
    bool hasOpenHandle() const;
    const LogClock& clock() const noexcept { return *clock_; }

    // Appends one record: the marker, a blank, the prefix, a blank, the message and a line feed.
    void writeLine(std::string_view message, std::string_view prefix);
    // Writes the records collected so far.
    void flush();
    // The lines lost (not written) since the last call.
    std::uint64_t takeLostLineCount() noexcept { return lostSinceTaken_.exchange(0); }
    // The lines lost that no record in the file tells of yet; they are forgotten here, so no record
    // will (the caller reports them instead).
    std::uint64_t takeUnrecordedLostLines();
    // Moves the ring on when the day has changed since the last move, and opens the current file.
    void rotateIfNeeded();
    // Back to file 0 (emptied), today, and the default count.
    void reset();

    std::optional<std::vector<std::filesystem::path>> logFilePaths() const;
    std::vector<LogFileRecord> logFileRecords() const;
    // The same records, held compactly: at most the newest `maxBytes` of text; stops early once
    // `cancelled` is set.
    LogFileRecords readRecords(std::size_t maxBytes = SIZE_MAX,
                               const std::atomic<bool>* cancelled = nullptr) const;
    static LogFileRecord parseRecord(std::string_view piece);
    // The whole file as UTF-8 text, bad bytes replaced; nothing when it is missing, unreadable or not a
    // plain file.
    static std::optional<std::string> readLogText(const std::filesystem::path& file);
    std::optional<std::filesystem::path> archivedLogFilesPath() const;
    std::optional<std::uintmax_t> archivedLogFilesSize() const;
    void deleteAllLogFiles();

  private:
    std::optional<std::filesystem::path> filePath(std::int64_t number) const;
    void setCurrentLogFileNumberLocked(std::int64_t number);
    void setDateOfLastLogLocked(TimePoint date);
    void setNumOfLogFilesLocked(int count);
    void rotateIfNeededLocked();
    // Opens the current file, emptied first when `emptied` (a move of the ring).
    void openCurrentFileHandleLocked(bool emptied = false);
    void replaceHandleLocked(int fd);
    void closeHandleLocked();
    void reportFailureLocked(const char* format, const std::filesystem::path& file, int error);
    // Counts `count` lines as lost, the first of them handed over at `since`, for the reason of the
    // last failure.
    void loseLinesLocked(std::uint64_t count, TimePoint since);
    // Drops the collected records of which only the first `written` bytes reached the file.
    void discardBufferLocked(std::size_t written);
    // Puts the record about the lost lines in front of the next one, when lines were lost.
    void queueLossRecordLocked();
    void flushLocked();
    void writeBufferLocked();
    void resetLocked();
    std::optional<std::vector<std::filesystem::path>> logFilePathsLocked() const;
    void removeFiles(const std::vector<std::filesystem::path>& files) const;
    const std::string& dayText(TimePoint at);

    std::shared_ptr<SettingsStore> settings_;
    std::optional<std::filesystem::path> documentsDirectory_;
    std::shared_ptr<LogClock> clock_;
    std::optional<std::filesystem::path> logDirPath_;

    mutable std::mutex mutex_;
    std::int64_t currentLogFileNumber_ = 0;
    int fd_ = -1;
    // The number of the file fd_ writes to: after a failed move of the ring, not the current one.
    std::int64_t openNumber_ = -1;
    TimePoint dateOfLastLog_;
    std::string dayOfLastLog_;
    int numOfLogFiles_ = kDefaultNumOfLogFiles;
    std::string buffer_;
    // Where each collected line's record ends in buffer_, and when the first was handed over: what a
    // failed write lost.
    std::vector<std::size_t> recordEnds_;
    TimePoint bufferSince_;
    // Where the record about lost lines ends in buffer_; 0 when none is collected.
    std::size_t lossRecordEnd_ = 0;
    // The lines lost since the last record about them, and why.
    struct LostLines {
        std::uint64_t count = 0;
        TimePoint first, last;
        std::string reason;
    };
    LostLines lost_;
    std::string lastFailure_;
    std::atomic<std::uint64_t> lostSinceTaken_{0};
    // Set from a failed open or write until a write succeeds: each is reported once on standard error.
    bool failing_ = false;
    // The local day of the last "now" seen, valid from dayStart_ until dayEnd_.
    TimePoint dayStart_, dayEnd_;
    std::string dayStartText_;
};

} // namespace brivane::logger
