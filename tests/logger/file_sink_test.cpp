#include "LoggerTestSupport.h"
#include "brivane/logger/LogManager.h"
#include "brivane/logger/MailData.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "brivane/logger/sinks/FileSink.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <limits>
#include <map>
#include <regex>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace brivane::logger;
using namespace brivane::logger::test_support;
namespace fs = std::filesystem;
using std::chrono::hours;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Lets files of this process grow to `bytes` only, as a full disk would; writes past it fail.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uintmax_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

// Runs `work` in a child process as an ordinary user (the user "nobody" when this test runs as the
// superuser, who then hands `home` over to that user first) and returns its exit status:
// kCannotDropPrivileges when no such user can be taken on.
constexpr int kCannotDropPrivileges = 77;

int runAsOrdinaryUser(const fs::path& home, const std::function<void()>& work) {
    constexpr uid_t kNobody = 65534;
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        for (const auto& entry : fs::recursive_directory_iterator(home)) {
            ::lchown(entry.path().c_str(), kNobody, kNobody);
        }
        ::lchown(home.c_str(), kNobody, kNobody);
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (superuser && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(kCannotDropPrivileges);
        }
        work();
        std::fflush(nullptr);
        ::_exit(0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    if (superuser) {
        for (const auto& entry : fs::recursive_directory_iterator(home)) {
            ::lchown(entry.path().c_str(), 0, 0);
        }
        ::lchown(home.c_str(), 0, 0);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string record(const std::string& header, const std::string& message) {
    return "[Selvo-Logger] " + header + " " + message + "\n";
}

// `text` as a regular expression that matches it literally.
std::string quoted(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// A folder that others may read (0755), as a link in place of the log folder could point to.
fs::path sharedFolderIn(const TemporaryDirectory& parent) {
    const fs::path folder = parent.path() / "shared";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(0755));
    return folder;
}

// Every entry of a zip archive by name, each deflated, with its content.
std::map<std::string, std::string> zipEntries(const fs::path& archive) {
    std::map<std::string, std::string> entries;
    unzFile zip = unzOpen64(archive.c_str());
    EXPECT_NE(zip, nullptr);
    if (zip == nullptr) {
        return entries;
    }
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info64 info{};
        EXPECT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_EQ(info.compression_method, Z_DEFLATED);
        EXPECT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        std::string content(info.uncompressed_size, '\0');
        EXPECT_EQ(unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size())),
                  static_cast<int>(content.size()));
        unzCloseCurrentFile(zip);
        entries[name] = content;
    }
    unzClose(zip);
    return entries;
}

class FileSinkTest : public ::testing::Test {
  protected:
    void SetUp() override { useUtc(); }

    // Makes the manager (reading the store) and a sink over it.
    void start() {
        manager = std::make_shared<FileLoggerManager>(FileLoggerEnvironment{store, documents.path(), clock});
        sink = std::make_shared<FileSink>(manager);
    }
    void write(const std::string& message, Level level = Level::info) {
        sink->log(message, level);
        sink->flush();
    }
    fs::path logs() const { return documents.path() / "logs"; }
    std::vector<std::string> logFileNames() const {
        std::vector<std::string> names;
        const auto urls = manager->logFilePaths().value();
        for (const auto& url : urls) {
            names.push_back(url.filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryDirectory documents;
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(exampleMoment());
    std::shared_ptr<FileLoggerManager> manager;
    std::shared_ptr<FileSink> sink;
};

} // namespace

TEST_F(FileSinkTest, FirstLaunchStoresTheRingAndWritesTheFirstFile) {
    ::testing::internal::CaptureStdout();
    start();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "File log directory: file://" + logs().string() + "/.\n");
    EXPECT_EQ(store->integer("currentLogFileNumber"), 0);
    EXPECT_EQ(store->integer("numOfLogFiles"), 4);
    EXPECT_EQ(store->date("dateOfLastLog"), exampleMoment());
    EXPECT_FALSE(manager->hasOpenHandle()); // the first line opens the file
    EXPECT_EQ(sink->levels(), std::vector<Level>{Level::info});

    write("hello");
    EXPECT_EQ(readFile(logs() / "0.log"), "[Selvo-Logger] [INFO 2024-01-02 03:04:05] hello\n");
    write("again", Level::error);
    EXPECT_EQ(readFile(logs() / "0.log"),
              record("[INFO 2024-01-02 03:04:05]", "hello") + record("[ERROR 2024-01-02 03:04:05]", "again"));
}

TEST_F(FileSinkTest, TheFirstLineOnANewDayMovesToAnEmptiedFile) {
    start();
    write("day one");
    writeFile(logs() / "1.log", "stale text from an old ring\n");
    clock->advance(hours(24));
    write("day two");
    EXPECT_EQ(manager->currentLogFileNumber(), 1);
    EXPECT_EQ(readFile(logs() / "1.log"), record("[INFO 2024-01-03 03:04:05]", "day two"));
    EXPECT_EQ(store->integer("currentLogFileNumber"), 1);
    EXPECT_EQ(store->date("dateOfLastLog"), exampleMoment() + hours(24));
    // The same day again stays in the same file.
    clock->advance(hours(1));
    write("later that day");
    EXPECT_EQ(manager->currentLogFileNumber(), 1);
}

TEST_F(FileSinkTest, RingMovesOneFilePerLoggedDayChange) {
    struct Case {
        const char* name;
        std::vector<int> dayOffsets; // the days on which one line is written
        std::int64_t expectedNumber;
    };
    const std::vector<Case> table{
        {"five days reuse the first file", {0, 1, 2, 3, 4}, 0},
        {"a week's pause moves one file", {0, 7}, 1},
        {"a clock set back moves too", {0, -1}, 1},
        {"same day stays", {0, 0}, 0},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory folder;
        auto localStore = std::make_shared<MemorySettingsStore>();
        auto localClock = std::make_shared<FakeClock>(exampleMoment());
        auto localManager =
            std::make_shared<FileLoggerManager>(FileLoggerEnvironment{localStore, folder.path(), localClock});
        FileSink localSink(localManager);
        for (int day : c.dayOffsets) {
            localClock->set(exampleMoment() + hours(24 * day));
            localSink.log("day " + std::to_string(day), Level::info);
        }
        localSink.flush();
        EXPECT_EQ(localManager->currentLogFileNumber(), c.expectedNumber);
        const auto last = localManager->logFileRecords().front();
        EXPECT_EQ(last.body, "day " + std::to_string(c.dayOffsets.back()) + "\n");
    }
}

TEST_F(FileSinkTest, FiveDaysLeaveFourFilesWithTheFifthDayInTheFirst) {
    start();
    for (int day = 0; day < 5; ++day) {
        clock->set(exampleMoment() + hours(24 * day));
        write("day " + std::to_string(day));
    }
    EXPECT_EQ(logFileNames(), (std::vector<std::string>{"0.log", "1.log", "2.log", "3.log"}));
    EXPECT_EQ(readFile(logs() / "0.log"), record("[INFO 2024-01-06 03:04:05]", "day 4"));
}

TEST_F(FileSinkTest, StoredValuesOfTheWrongTypeAreReplaced) {
    store->setText("numOfLogFiles", "four");
    store->setText("currentLogFileNumber", "two");
    store->setText("dateOfLastLog", "yesterday");
    start();
    EXPECT_EQ(store->integer("numOfLogFiles"), 4);
    EXPECT_EQ(store->integer("currentLogFileNumber"), 0);
    EXPECT_EQ(store->date("dateOfLastLog"), exampleMoment());
    EXPECT_EQ(manager->numOfLogFiles(), 4);
}

TEST_F(FileSinkTest, StoredNumbersOutOfRangeAreBroughtIntoOneRange) {
    constexpr auto kMax = FileLoggerManager::kMaxNumOfLogFiles;
    struct Case {
        std::int64_t storedCount, storedPosition;
        int count;
        std::int64_t position;
    };
    const std::vector<Case> table{
        {4, 7, 4, 3},                     // beyond the ring: written and read as 3.log
        {4, -1, 4, 3},                    // negative: the same wrapped file for both
        {4, INT64_MAX, 4, INT64_MAX % 4}, // no overflow when the ring moves on
        {4, INT64_MIN, 4, 0},
        {1'000'000, 5, kMax, 5}, // a count no real folder holds
        {INT64_MAX, 0, kMax, 0},
        {0, 3, 1, 0}, // a ring needs one file
        {-3, 0, 1, 0},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(::testing::Message() << c.storedCount << " files, position " << c.storedPosition);
        // GIVEN stored numbers out of range
        TemporaryDirectory folder;
        auto localStore = std::make_shared<MemorySettingsStore>();
        localStore->setInteger("numOfLogFiles", c.storedCount);
        localStore->setInteger("currentLogFileNumber", c.storedPosition);
        localStore->setDate("dateOfLastLog", exampleMoment());
        auto localClock = std::make_shared<FakeClock>(exampleMoment());
        auto local =
            std::make_shared<FileLoggerManager>(FileLoggerEnvironment{localStore, folder.path(), localClock});
        FileSink localSink(local);
        // THEN they read in range, and are stored so
        EXPECT_EQ(local->numOfLogFiles(), c.count);
        EXPECT_EQ(local->currentLogFileNumber(), c.position);
        EXPECT_EQ(localStore->integer("numOfLogFiles"), c.count);
        EXPECT_EQ(localStore->integer("currentLogFileNumber"), c.position);
        // AND today's line is written to the file the reader reads
        localSink.log("today", Level::info);
        EXPECT_TRUE(fs::exists(folder.path() / "logs" / (std::to_string(c.position) + ".log")));
        ASSERT_EQ(localSink.logFileRecords().size(), 1U);
        // AND the ring moves on without overflow
        localClock->advance(hours(24));
        localSink.log("tomorrow", Level::info);
        EXPECT_EQ(local->currentLogFileNumber(), (c.position + 1) % c.count);
    }
}

TEST_F(FileSinkTest, TheSettersKeepTheSameRange) {
    constexpr auto kMax = FileLoggerManager::kMaxNumOfLogFiles;
    start();
    sink->setNumOfLogFiles(std::numeric_limits<int>::max());
    EXPECT_EQ(manager->numOfLogFiles(), kMax);
    EXPECT_EQ(sink->numOfLogFiles(), kMax);
    EXPECT_EQ(store->integer("numOfLogFiles"), kMax);
    manager->setCurrentLogFileNumber(-1);
    EXPECT_EQ(manager->currentLogFileNumber(), kMax - 1);
    EXPECT_EQ(store->integer("currentLogFileNumber"), kMax - 1);
    manager->setCurrentLogFileNumber(INT64_MAX);
    EXPECT_EQ(manager->currentLogFileNumber(), INT64_MAX % kMax);
    write("in range");
    EXPECT_EQ(sink->logFileRecords().size(), 1U);
}

TEST_F(FileSinkTest, RecordsComeBackNewestFileFirstThroughTheRing) {
    // GIVEN four files and the current number 2
    fs::create_directories(logs());
    for (int n = 0; n < 4; ++n) {
        writeFile(
            logs() / (std::to_string(n) + ".log"),
            record("[INFO 2024-01-0" + std::to_string(n + 1) + " 00:00:00]", "file " + std::to_string(n)) +
                record("[DEBUG 2024-01-0" + std::to_string(n + 1) + " 00:00:01]",
                       "second " + std::to_string(n)));
    }
    store->setInteger("currentLogFileNumber", 2);
    store->setDate("dateOfLastLog", exampleMoment());
    start();
    // THEN the records read 2.log, 3.log, 0.log, 1.log, each file in its own order
    std::vector<std::string> bodies;
    for (const auto& r : sink->logFileRecords()) {
        bodies.push_back(r.body);
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"file 2\n", "second 2\n", "file 3\n", "second 3\n",
                                                "file 0\n", "second 0\n", "file 1\n", "second 1\n"}));
    EXPECT_EQ(sink->logFileRecords()[1].header, "[DEBUG 2024-01-03 00:00:01]");
}

TEST_F(FileSinkTest, MessagesWithTheMarkerOrLineFeedsReadBack) {
    start();
    write("before [Selvo-Logger] after");
    write("line one\nline two\n");
    const auto records = sink->logFileRecords();
    ASSERT_EQ(records.size(), 2U);
    // The marker inside a message is written with round brackets: it starts no record.
    EXPECT_EQ(records[0], (LogFileRecord{"[INFO 2024-01-02 03:04:05]", "before (Selvo-Logger) after\n"}));
    EXPECT_EQ(records[1], (LogFileRecord{"[INFO 2024-01-02 03:04:05]", "line one\nline two\n\n"}));
}

TEST(FileSinkRecordParser, Pieces) {
    const std::vector<std::tuple<std::string, std::string, std::string>> table{
        {" [INFO 2024-01-02 03:04:05] hello\n", "[INFO 2024-01-02 03:04:05]", "hello\n"},
        {" no bracket at all", "no bracket at all]", ""},
        {"", "]", ""},
        {" [X]", "[X]", ""},
        {" [X]!", "[X]", ""},
        {" [X] \u00e9t\u00e9", "[X]", "\u00e9t\u00e9"},
        {" [X]\u00e9body", "[X]", "body"},
    };
    for (const auto& [piece, header, body] : table) {
        const auto parsed = FileLoggerManager::parseRecord(piece);
        EXPECT_EQ(parsed.header, header) << piece;
        EXPECT_EQ(parsed.body, body) << piece;
    }
}

TEST_F(FileSinkTest, ArchiveOfNoFilesSaysSo) {
    start();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(sink->archivedLogFilesPath(), std::nullopt);
    EXPECT_EQ(sink->archivedLogFilesSize(), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "archivedLogFilesUrl - no log files.\narchivedLogFilesUrl - no log files.\n");
}

TEST_F(FileSinkTest, ArchiveHoldsEveryLogFileByName) {
    start();
    write("first day");
    clock->advance(hours(24));
    write("second day");
    const auto archive = sink->archivedLogFilesPath();
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(*archive, documents.path() / "log_files_archive.zip.zip");
    EXPECT_EQ(sink->archivedLogFilesSize(), fs::file_size(*archive));

    const auto entries = zipEntries(*archive);
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"0.log", readFile(logs() / "0.log")},
                                                           {"1.log", readFile(logs() / "1.log")}}));
    EXPECT_EQ(entries.at("1.log"), record("[INFO 2024-01-03 03:04:05]", "second day"));
}

TEST_F(FileSinkTest, LoweringTheCountDeletesEveryFileAndResets) {
    start();
    for (int day = 0; day < 3; ++day) {
        clock->set(exampleMoment() + hours(24 * day));
        write("day " + std::to_string(day));
    }
    clock->advance(hours(5));
    sink->setNumOfLogFiles(2);
    EXPECT_EQ(logFileNames(), std::vector<std::string>{"0.log"});
    EXPECT_EQ(readFile(logs() / "0.log"), "");
    EXPECT_EQ(store->integer("numOfLogFiles"), 2);
    EXPECT_EQ(store->integer("currentLogFileNumber"), 0);
    EXPECT_EQ(store->date("dateOfLastLog"), clock->now());
    EXPECT_EQ(sink->numOfLogFiles(), 2);
    // Raising only stores the count.
    sink->setNumOfLogFiles(6);
    EXPECT_EQ(manager->numOfLogFiles(), 6);
    EXPECT_EQ(logFileNames(), std::vector<std::string>{"0.log"});
}

TEST_F(FileSinkTest, LoweringFromALargeCountResetsOnce) {
    start();
    sink->setNumOfLogFiles(6);
    write("kept until the lowering");
    sink->setNumOfLogFiles(5); // deletes, resets to 4, then stores 5: no second pass
    EXPECT_EQ(manager->numOfLogFiles(), 5);
    EXPECT_EQ(store->integer("numOfLogFiles"), 5);
    EXPECT_TRUE(sink->logFileRecords().empty());
    manager->setNumOfLogFiles(6);
    manager->reset();
    EXPECT_EQ(manager->numOfLogFiles(), 4);
}

TEST_F(FileSinkTest, ACountBelowOneCountsAsOne) {
    for (std::int64_t stored : {0, -3}) {
        TemporaryDirectory folder;
        auto localStore = std::make_shared<MemorySettingsStore>();
        localStore->setInteger("numOfLogFiles", stored);
        auto localClock = std::make_shared<FakeClock>(exampleMoment());
        auto localManager =
            std::make_shared<FileLoggerManager>(FileLoggerEnvironment{localStore, folder.path(), localClock});
        FileSink localSink(localManager);
        EXPECT_EQ(localManager->numOfLogFiles(), 1);
        localSink.log("one", Level::info);
        localClock->advance(hours(24));
        localSink.log("two", Level::info); // a ring of one empties its file on a new day
        EXPECT_EQ(localManager->currentLogFileNumber(), 0);
        ASSERT_EQ(localSink.logFileRecords().size(), 1U);
        EXPECT_EQ(localSink.logFileRecords()[0].body, "two\n");
    }
    start();
    sink->setNumOfLogFiles(0);
    EXPECT_EQ(manager->numOfLogFiles(), 1);
    write("still written");
    EXPECT_EQ(sink->logFileRecords().size(), 1U);
}

TEST_F(FileSinkTest, LinesLostToAFullDiskAreCountedAndTheFileSaysSoOnceWritingWorksAgain) {
    // GIVEN a disk with no room left for the log file
    start();
    write("first");
    ::testing::internal::CaptureStderr();
    {
        const FileSizeLimit full(fs::file_size(logs() / "0.log"));
        // WHEN two lines are logged, a second apart
        clock->advance(std::chrono::seconds(1));
        write("lost one");
        clock->advance(std::chrono::seconds(1));
        write("lost two");
        // THEN both are counted as lost
        EXPECT_EQ(sink->takeLostLineCount(), 2U);
    }
    // WHEN the disk has room again
    clock->advance(std::chrono::seconds(1));
    write("back");
    write("more");
    const std::string reported = ::testing::internal::GetCapturedStderr();
    // THEN one report of the failure and one of the recovery with the count, and the file says, at
    // the gap, how many lines were lost, between which times and why
    EXPECT_NE(reported.find("could not be written"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("could not be written"), reported.rfind("could not be written")) << reported;
    EXPECT_NE(reported.find("written again to " + (logs() / "0.log").string() + "; 2 lines were lost"),
              std::string::npos)
        << reported;
    EXPECT_EQ(sink->takeLostLineCount(), 0U);
    EXPECT_EQ(sink->takeUnrecordedLostLines(), 0U);
    const std::string text = readFile(logs() / "0.log");
    EXPECT_TRUE(std::regex_match(
        text,
        std::regex(
            quoted(record("[INFO 2024-01-02 03:04:05]", "first")) +
            quoted("[Selvo-Logger] [ERROR 2024-01-02 03:04:08] FileLoggerManager.cpp - writeLine() - line ") +
            "[0-9]+" +
            quoted(": 2 log lines were lost between 2024-01-02 03:04:06 and 2024-01-02 03:04:07: they "
                   "could not be written to " +
                   (logs() / "0.log").string() + ": File too large.\n") +
            quoted(record("[INFO 2024-01-02 03:04:08]", "back") +
                   record("[INFO 2024-01-02 03:04:08]", "more")))))
        << text;
}

TEST_F(FileSinkTest, ALineCutByAFullDiskIsNotGluedToTheNext) {
    // GIVEN a disk that fills up in the middle of a record
    start();
    write("first");
    const auto before = fs::file_size(logs() / "0.log");
    ::testing::internal::CaptureStderr();
    {
        const FileSizeLimit full(before + 30);
        write("a record too long to fit in the room that is left on the disk");
    }
    // WHEN writing works again
    write("next");
    ::testing::internal::GetCapturedStderr();
    // THEN the cut record counts as lost, the next record starts on a line of its own (after the one
    // about the lost line), and every record reads back
    const std::string text = readFile(logs() / "0.log");
    ASSERT_GT(text.size(), before + 30);
    EXPECT_TRUE(text.substr(before + 30).starts_with("\n[Selvo-Logger] [ERROR 2024-01-02 03:04:05]"))
        << text.substr(before + 30);
    EXPECT_TRUE(text.ends_with(record("[INFO 2024-01-02 03:04:05]", "next"))) << text;
    const auto records = sink->logFileRecords();
    ASSERT_EQ(records.size(), 4U);
    EXPECT_NE(records[2].body.find("1 log lines were lost"), std::string::npos) << records[2].body;
    EXPECT_EQ(records[3].body, "next\n");
}

TEST_F(FileSinkTest, ALineCutByAKillIsNotGluedToTheFirstLineOfTheNextRun) {
    // GIVEN today's file ends in a record cut short when the program was killed
    fs::create_directories(logs());
    writeFile(logs() / "0.log", record("[INFO 2024-01-02 01:00:00]", "whole") +
                                    "[Selvo-Logger] [INFO 2024-01-02 01:00:01] seq=983 p");
    store->setDate("dateOfLastLog", exampleMoment());
    store->setInteger("currentLogFileNumber", 0);
    // WHEN the next run logs
    start();
    write("new run");
    // THEN its first record starts a new line
    EXPECT_TRUE(readFile(logs() / "0.log")
                    .ends_with("seq=983 p\n" + record("[INFO 2024-01-02 03:04:05]", "new run")));
    EXPECT_EQ(sink->logFileRecords().size(), 3U);
}

TEST_F(FileSinkTest, ARemovedLogFolderIsMadeAgain) {
    // GIVEN the log folder is removed while the program runs
    start();
    write("before");
    fs::remove_all(logs());
    // WHEN the next line is written
    ::testing::internal::CaptureStderr();
    write("after");
    const std::string reported = ::testing::internal::GetCapturedStderr();
    // THEN the folder is back with the line in it, and nothing had to be reported
    EXPECT_EQ(readFile(logs() / "0.log"), record("[INFO 2024-01-02 03:04:05]", "after"));
    EXPECT_EQ(reported, "");
}

TEST_F(FileSinkTest, ALogFolderThatCannotBeMadeIsReportedOnceAndWritingResumesAfterwards) {
    // GIVEN the log folder replaced by a plain file, so no log file can be opened
    start();
    write("before");
    fs::remove_all(logs());
    writeFile(logs(), "not a folder");
    ::testing::internal::CaptureStderr();
    write("lost one");
    write("lost two");
    EXPECT_EQ(sink->takeLostLineCount(), 2U);
    // WHEN the folder can be made again
    fs::remove(logs());
    write("back");
    const std::string reported = ::testing::internal::GetCapturedStderr();
    // THEN the failed open is reported once, the recovery once, and the new file starts by saying
    // what was lost and why
    EXPECT_NE(reported.find("could not be opened"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("could not be opened"), reported.rfind("could not be opened")) << reported;
    EXPECT_NE(reported.find("written again"), std::string::npos) << reported;
    const std::string text = readFile(logs() / "0.log");
    EXPECT_TRUE(std::regex_match(
        text,
        std::regex(quoted("[Selvo-Logger] [ERROR 2024-01-02 03:04:05] FileLoggerManager.cpp - writeLine() - "
                          "line ") +
                   "[0-9]+" +
                   quoted(": 2 log lines were lost between 2024-01-02 03:04:05 and 2024-01-02 03:04:05: the "
                          "log file " +
                          (logs() / "0.log").string() + " could not be opened: Not a directory.\n") +
                   quoted(record("[INFO 2024-01-02 03:04:05]", "back")))))
        << text;
}

TEST_F(FileSinkTest, LogFilesAndTheirFolderAreTheUsersOnly) {
    // GIVEN an old log file that others could read
    fs::create_directories(logs());
    writeFile(logs() / "0.log", "");
    fs::permissions(logs() / "0.log", fs::perms(0644));
    fs::permissions(logs(), fs::perms(0755));
    start();
    write("one");
    clock->advance(hours(24));
    write("two"); // a file made new
    EXPECT_EQ(fs::status(logs()).permissions() & fs::perms::mask, fs::perms(0700));
    EXPECT_EQ(fs::status(logs() / "0.log").permissions() & fs::perms::mask, fs::perms(0600));
    EXPECT_EQ(fs::status(logs() / "1.log").permissions() & fs::perms::mask, fs::perms(0600));
    const auto archive = sink->archivedLogFilesPath();
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(fs::status(*archive).permissions() & fs::perms::mask, fs::perms(0600));
}

TEST_F(FileSinkTest, TheLogFolderLosesOnlyTheBitsOfOthers) {
    struct Case {
        unsigned before, after;
    };
    const std::vector<Case> table{{0755, 0700}, {0750, 0700}, {0700, 0700}, {0555, 0500},
                                  {0500, 0500}, {0300, 0300}, {0777, 0700}};
    for (const auto& c : table) {
        // GIVEN a log folder with the mode the user or an older run left
        TemporaryDirectory home;
        const fs::path folder = home.path() / "logs";
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(c.before));
        // WHEN a sink opens it and writes
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        auto own = std::make_shared<FileLoggerManager>(
            FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), home.path(), clock});
        own->writeLine("one", "[INFO 2024-01-02 03:04:05]");
        own->flush();
        ::testing::internal::GetCapturedStdout();
        ::testing::internal::GetCapturedStderr();
        // THEN group and other bits are gone, and what the user set for themselves stays
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::mask, fs::perms(c.after))
            << std::oct << c.before;
        own.reset();
        fs::permissions(folder, fs::perms(0700)); // so the temporary folder can be removed
    }
}

TEST_F(FileSinkTest, AReadOnlyLogFolderStaysSoAndTheSinkSaysOnceItCannotWriteThere) {
    // GIVEN a log folder the user made read-only, with no log file in it yet (owned by an ordinary
    // user when the test runs as the superuser, whom permission bits do not stop)
    fs::create_directories(logs());
    fs::permissions(logs(), fs::perms(0500));
    const fs::path reportFile = documents.path() / "stderr.txt";
    // WHEN that user's sink logs two lines
    const int status = runAsOrdinaryUser(documents.path(), [&] {
        const int report = ::open(reportFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(report, STDERR_FILENO);
        ::testing::internal::CaptureStdout();
        start();
        write("one");
        write("two");
    });
    if (status == kCannotDropPrivileges) {
        GTEST_SKIP() << "no ordinary user to run as";
    }
    ASSERT_EQ(status, 0);
    const std::string reported = readFile(reportFile);
    // THEN the folder stays read-only, and the sink says once that it cannot write there
    EXPECT_EQ(fs::status(logs()).permissions() & fs::perms::mask, fs::perms(0500));
    EXPECT_FALSE(fs::exists(logs() / "0.log"));
    EXPECT_NE(reported.find("could not be opened: Permission denied"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("could not be opened"), reported.rfind("could not be opened")) << reported;
    fs::permissions(logs(), fs::perms(0700));
}

TEST_F(FileSinkTest, ASymbolicLinkInPlaceOfALogFileIsReportedOnceAndNotFollowed) {
    // GIVEN the current log file is a link to another file
    TemporaryDirectory elsewhere;
    const fs::path target = elsewhere.path() / "target";
    writeFile(target, "untouched");
    fs::create_directories(logs());
    fs::create_symlink(target, logs() / "0.log");
    start();
    ::testing::internal::CaptureStderr();
    write("one");
    write("two");
    const std::string reported = ::testing::internal::GetCapturedStderr();
    // THEN the target is left alone and the link is reported once
    EXPECT_EQ(readFile(target), "untouched");
    EXPECT_NE(reported.find("symbolic link"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("symbolic link"), reported.rfind("symbolic link")) << reported;
}

TEST_F(FileSinkTest, ASymbolicLinkInPlaceOfTheLogFolderIsReportedOnceAndLeftAlone) {
    // GIVEN the log folder is a link to a folder that others may read, holding a file of its own
    TemporaryDirectory elsewhere;
    const fs::path target = sharedFolderIn(elsewhere);
    writeFile(target / "1.log", "not ours");
    fs::create_symlink(target, logs());
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // WHEN the sink starts, writes, reads back, deletes and moves through days
    start();
    write("one");
    write("two");
    EXPECT_TRUE(sink->logFileRecords().empty());
    sink->deleteAllLogFiles();
    clock->advance(hours(24));
    write("three");
    const std::string reported = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    // THEN the folder behind the link keeps its mode and content, and the link is reported once
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms(0755));
    EXPECT_FALSE(fs::exists(target / "0.log"));
    EXPECT_EQ(readFile(target / "1.log"), "not ours");
    EXPECT_TRUE(fs::is_symlink(logs()));
    EXPECT_EQ(manager->logDirPath(), std::nullopt);
    EXPECT_NE(reported.find("symbolic link"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("symbolic link"), reported.rfind("symbolic link")) << reported;
}

TEST_F(FileSinkTest, ALogFolderReplacedByALinkWhileRunningIsNotFollowed) {
    // GIVEN a running sink whose log folder is then replaced by a link to another folder
    TemporaryDirectory elsewhere;
    const fs::path target = sharedFolderIn(elsewhere);
    start();
    write("before");
    fs::remove_all(logs());
    fs::create_symlink(target, logs());
    // WHEN the next lines are written
    ::testing::internal::CaptureStderr();
    write("after one");
    write("after two");
    const std::string reported = ::testing::internal::GetCapturedStderr();
    // THEN nothing lands behind the link, its mode stays, and the link is reported once
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms(0755));
    EXPECT_NE(reported.find("symbolic link"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("symbolic link"), reported.rfind("symbolic link")) << reported;
}

TEST_F(FileSinkTest, ASymbolicLinkInPlaceOfTheArchiveIsNotFollowed) {
    TemporaryDirectory elsewhere;
    const fs::path target = elsewhere.path() / "target";
    writeFile(target, "untouched");
    start();
    write("one");
    fs::create_symlink(target, documents.path() / "log_files_archive.zip.zip");
    ::testing::internal::CaptureStdout();
    const auto archive = sink->archivedLogFilesPath();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(archive, std::nullopt);
    EXPECT_EQ(readFile(target), "untouched");
    EXPECT_TRUE(printed.starts_with("archivedLogFilesUrl - failed to zip log files with error: ")) << printed;
}

TEST_F(FileSinkTest, AFileRemovedUnderneathIsStartedAgain) {
    start();
    write("first");
    fs::remove(logs() / "0.log");
    write("second");
    EXPECT_EQ(readFile(logs() / "0.log"), record("[INFO 2024-01-02 03:04:05]", "second"));
}

TEST_F(FileSinkTest, DeleteAllLogFilesAndMailAttachments) {
    start();
    write("one");
    clock->advance(hours(24));
    write("two");
    const MailData mail("Logs", std::vector<std::string>{"a@example.com"}, "See attached", manager);
    ASSERT_TRUE(mail.attachments.has_value());
    ASSERT_EQ(mail.attachments->size(), 2U);
    for (const auto& attachment : *mail.attachments) {
        EXPECT_EQ(attachment.mimeType, "text/plain");
        const std::string content(attachment.data.begin(), attachment.data.end());
        EXPECT_EQ(content, readFile(logs() / attachment.fileName));
    }
    sink->deleteAllLogFiles();
    EXPECT_EQ(logFileNames(), std::vector<std::string>{"0.log"});
    EXPECT_EQ(manager->currentLogFileNumber(), 0);
    EXPECT_TRUE(sink->logFileRecords().empty());
}

TEST_F(FileSinkTest, MailAttachmentsHoldBufferedLinesAndRepairBadBytes) {
    // GIVEN a line handed to the sink but not yet written, and an old log file with bytes that are not UTF-8
    start();
    sink->log("still buffered", Level::info);
    writeFile(logs() / "3.log", std::string("\xff\xfe broken", 9));
    // WHEN the mail is made
    const MailData mail("Logs", std::nullopt, "See attached", manager);
    // THEN the current file is attached with the buffered line, and the old file with its bad bytes replaced
    ASSERT_TRUE(mail.attachments.has_value());
    ASSERT_EQ(mail.attachments->size(), 2U);
    for (const auto& attachment : *mail.attachments) {
        const std::string content(attachment.data.begin(), attachment.data.end());
        if (attachment.fileName == "0.log") {
            EXPECT_EQ(content, record("[INFO 2024-01-02 03:04:05]", "still buffered"));
        } else {
            EXPECT_EQ(attachment.fileName, "3.log");
            EXPECT_EQ(content, "\xEF\xBF\xBD\xEF\xBF\xBD broken");
        }
    }
}

TEST_F(FileSinkTest, InvalidUtf8IsWrittenAsReplacementCharactersAndOldFilesStillRead) {
    struct Case {
        std::string written, stored;
    };
    const std::vector<Case> table{
        {"caf\xE9", "caf\xEF\xBF\xBD"}, // Latin-1 byte
        {"caf\xC3\xA9", "caf\xC3\xA9"}, // valid text is kept
        {"a\xC0\xAF"
         "b",
         "a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b"},                                                                    // overlong "/"
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // a surrogate
        {"cut \xE2\x82", "cut \xEF\xBF\xBD"},                                     // a sequence cut short
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // above U+10FFFF
    };
    start();
    for (const auto& c : table) {
        write(c.written);
    }
    // THEN the file holds only valid UTF-8, and every record reads back
    std::string expected;
    for (const auto& c : table) {
        expected += record("[INFO 2024-01-02 03:04:05]", c.stored);
    }
    EXPECT_EQ(readFile(logs() / "0.log"), expected);
    EXPECT_EQ(sink->logFileRecords().size(), table.size());

    // GIVEN an older file written raw, with one bad byte among good records
    writeFile(logs() / "3.log",
              record("[INFO 2024-01-01 10:00:00]", "caf\xE9") + record("[INFO 2024-01-01 10:00:01]", "fine"));
    // THEN its records still show, with the bad byte replaced
    const auto records = sink->logFileRecords();
    ASSERT_EQ(records.size(), table.size() + 2);
    EXPECT_EQ(records[table.size()].body, "caf\xEF\xBF\xBD\n");
    EXPECT_EQ(records[table.size() + 1].body, "fine\n");
}

TEST(FileLoggerWithoutFolder, WritesAndReadsNothing) {
    auto manager = std::make_shared<FileLoggerManager>(
        FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), std::nullopt, nullptr});
    FileSink sink(manager);
    sink.log("nowhere", Level::info);
    EXPECT_EQ(manager->logDirPath(), std::nullopt);
    EXPECT_TRUE(sink.logFileRecords().empty());
    EXPECT_EQ(sink.logFilePaths(), std::nullopt);
    const MailData mail("s", std::nullopt, "m", manager);
    EXPECT_EQ(mail.attachments, std::nullopt);
}

TEST_F(FileSinkTest, UnreadableEntriesAreLeftOutOfTheArchiveAndTheMailAndTheArchiveSaysWhich) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const std::vector<Case> table{
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }, "is not a regular file"},
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         "is not a regular file"},
        {"a link to another file", [](const fs::path& at) { fs::create_symlink("/etc/hostname", at); },
         "is a symbolic link"},
        {"a file without read permission",
         [](const fs::path& at) {
             writeFile(at, "secret");
             fs::permissions(at, fs::perms::none);
         },
         "Permission denied"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        if (std::string_view(c.reason) == "Permission denied" && ::geteuid() == 0) {
            continue; // the superuser reads it anyway
        }
        // GIVEN a written log file and, beside it, an entry named old.log that cannot be read
        TemporaryDirectory folder;
        auto local = std::make_shared<FileLoggerManager>(
            FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), folder.path(), clock});
        FileSink localSink(local);
        localSink.log("kept", Level::info);
        const fs::path old = folder.path() / "logs" / "old.log";
        c.make(old);
        // WHEN the archive is asked for
        ::testing::internal::CaptureStdout();
        const auto archive = localSink.archivedLogFilesPath();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        // THEN it holds the readable file, and says which entry it left out and why
        ASSERT_TRUE(archive.has_value()) << printed;
        const auto entries = zipEntries(*archive);
        EXPECT_EQ(entries, (std::map<std::string, std::string>{
                               {"0.log", readFile(folder.path() / "logs" / "0.log")}}));
        EXPECT_EQ(printed,
                  "archivedLogFilesUrl - left out of the archive: " + old.string() + ": " + c.reason + ".\n");
        // AND the mail attaches the readable file only
        const MailData mail("Logs", std::nullopt, "See attached", local);
        ASSERT_TRUE(mail.attachments.has_value());
        ASSERT_EQ(mail.attachments->size(), 1U);
        EXPECT_EQ(mail.attachments->front().fileName, "0.log");
    }
}

TEST_F(FileSinkTest, AnArchiveOfNothingReadableFailsCleanly) {
    // GIVEN a log folder whose only entry is a folder named 0.log
    fs::create_directories(logs() / "0.log" / "inside");
    start();
    // WHEN the archive is asked for
    ::testing::internal::CaptureStdout();
    const auto archive = sink->archivedLogFilesPath();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // THEN there is none, no empty file is left behind, and the lines say why
    EXPECT_EQ(archive, std::nullopt);
    EXPECT_FALSE(fs::exists(documents.path() / "log_files_archive.zip.zip"));
    EXPECT_NE(printed.find("archivedLogFilesUrl - left out of the archive: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("archivedLogFilesUrl - failed to zip log files with error: "), std::string::npos)
        << printed;
}

TEST_F(FileSinkTest, WhenTheNextFileCannotBeOpenedLinesGoOnToTheOldOneAndStandardErrorSaysSoOnce) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& logs)> block;
        bool needsUnprivileged;
    };
    const std::vector<Case> table{
        {"a folder named 1.log",
         [](const fs::path& logs) { fs::create_directories(logs / "1.log" / "kept"); }, false},
        {"a read-only log folder",
         [](const fs::path& logs) { fs::permissions(logs, fs::perms::owner_read | fs::perms::owner_exec); },
         true},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        if (c.needsUnprivileged && ::geteuid() == 0) {
            continue; // the superuser writes anyway
        }
        // GIVEN a sink that wrote on its first day, and the next file of the ring blocked
        TemporaryDirectory folder;
        auto dayClock = std::make_shared<FakeClock>(exampleMoment());
        auto local = std::make_shared<FileLoggerManager>(
            FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), folder.path(), dayClock});
        FileSink localSink(local);
        localSink.log("day one", Level::info);
        localSink.flush();
        const fs::path logFolder = folder.path() / "logs";
        c.block(logFolder);
        // WHEN lines come on the next day
        dayClock->advance(hours(24));
        ::testing::internal::CaptureStderr();
        localSink.log("day two a", Level::info);
        localSink.flush();
        localSink.log("day two b", Level::info);
        localSink.flush();
        const std::string reported = ::testing::internal::GetCapturedStderr();
        fs::permissions(logFolder, fs::perms::owner_all);
        // THEN they go on to the old file, and standard error says so once, naming both files
        EXPECT_EQ(readFile(logFolder / "0.log"), record("[INFO 2024-01-02 03:04:05]", "day one") +
                                                     record("[INFO 2024-01-03 03:04:05]", "day two a") +
                                                     record("[INFO 2024-01-03 03:04:05]", "day two b"));
        EXPECT_NE(reported.find((logFolder / "1.log").string() + " could not be opened"), std::string::npos)
            << reported;
        EXPECT_NE(reported.find("Lines go on to " + (logFolder / "0.log").string() + "."), std::string::npos)
            << reported;
        EXPECT_EQ(reported.find("could not be opened"), reported.rfind("could not be opened")) << reported;
        // AND nothing claims a gap that never was
        EXPECT_EQ(reported.find("dropped"), std::string::npos) << reported;
        EXPECT_EQ(reported.find("written again"), std::string::npos) << reported;
    }
}

TEST_F(FileSinkTest, ArchiveEntriesCarryTheFilesTimeAndAPrivateMode) {
    // GIVEN a log file last changed at 2024-01-02 03:04:06 (UTC here)
    start();
    write("one");
    const timespec times[2] = {{1704164646, 0}, {1704164646, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (logs() / "0.log").c_str(), times, 0), 0);
    // WHEN it is archived
    const auto archive = sink->archivedLogFilesPath();
    ASSERT_TRUE(archive.has_value());
    unzFile zip = unzOpen64(archive->c_str());
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    unz_file_info64 info{};
    ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
    unzClose(zip);
    // THEN the entry carries that time and the mode 0600 of a plain file made on Unix
    EXPECT_EQ(info.tmu_date.tm_year, 2024U);
    EXPECT_EQ(info.tmu_date.tm_mon, 0U);
    EXPECT_EQ(info.tmu_date.tm_mday, 2U);
    EXPECT_EQ(info.tmu_date.tm_hour, 3U);
    EXPECT_EQ(info.tmu_date.tm_min, 4U);
    EXPECT_EQ(info.tmu_date.tm_sec, 6U);
    EXPECT_EQ(info.external_fa >> 16, 0100600U);
    EXPECT_EQ(info.version >> 8, 3U);
}

TEST(FileLoggerDayRotation, FollowsTheLocalDayAcrossDaylightSavingChanges) {
    struct Moment {
        std::int64_t utcSeconds;
        const char* localTime; // as the line's prefix shows it
        int ringMoves;         // moves of the ring since the first line
    };
    struct Zone {
        const char* name;
        std::vector<Moment> moments;
    };
    const std::vector<Zone> zones{
        {"Europe/Berlin", // a 23-hour day, then a 25-hour day with 02:30 twice
         {{1711839540, "2024-03-30 23:59:00", 0},
          {1711839600, "2024-03-31 00:00:00", 1},
          {1711848600, "2024-03-31 03:30:00", 1},
          {1711922340, "2024-03-31 23:59:00", 1},
          {1711922400, "2024-04-01 00:00:00", 2},
          {1729980000, "2024-10-27 00:00:00", 3},
          {1729989000, "2024-10-27 02:30:00", 3},
          {1729992600, "2024-10-27 02:30:00", 3},
          {1730069940, "2024-10-27 23:59:00", 3},
          {1730070000, "2024-10-28 00:00:00", 4}}},
        {"America/Santiago", // the clock goes back from midnight to 23:00; later midnight never comes
         {{1712458740, "2024-04-06 23:59:00", 0},
          {1712458800, "2024-04-06 23:00:00", 0},
          {1712462340, "2024-04-06 23:59:00", 0},
          {1712462400, "2024-04-07 00:00:00", 1},
          {1725767940, "2024-09-07 23:59:00", 2},
          {1725768000, "2024-09-08 01:00:00", 3},
          {1725850740, "2024-09-08 23:59:00", 3},
          {1725850800, "2024-09-09 00:00:00", 4}}},
        {"Australia/Lord_Howe", // a half-hour change
         {{1728134940, "2024-10-05 23:59:00", 0},
          {1728135000, "2024-10-06 00:00:00", 1},
          {1728143100, "2024-10-06 02:45:00", 1},
          {1728219540, "2024-10-06 23:59:00", 1},
          {1728219600, "2024-10-07 00:00:00", 2}}},
        {"Asia/Kathmandu", // no change, but a quarter-hour offset
         {{1704132840, "2024-01-01 23:59:00", 0},
          {1704132900, "2024-01-02 00:00:00", 1},
          {1704219240, "2024-01-02 23:59:00", 1},
          {1704219300, "2024-01-03 00:00:00", 2}}},
    };
    for (const auto& zone : zones) {
        SCOPED_TRACE(zone.name);
        ::setenv("TZ", zone.name, 1);
        ::tzset();
        // GIVEN a ring of ten files that last moved at the first moment
        TemporaryDirectory folder;
        auto store = std::make_shared<MemorySettingsStore>();
        const auto first = TimePoint(std::chrono::seconds(zone.moments.front().utcSeconds));
        store->setDate("dateOfLastLog", first);
        store->setInteger("numOfLogFiles", 10);
        auto clock = std::make_shared<FakeClock>(first);
        auto manager =
            std::make_shared<FileLoggerManager>(FileLoggerEnvironment{store, folder.path(), clock});
        FileSink sink(manager);
        for (const auto& moment : zone.moments) {
            SCOPED_TRACE(moment.localTime);
            // WHEN a line is written at that moment
            clock->set(TimePoint(std::chrono::seconds(moment.utcSeconds)));
            sink.log("at " + std::to_string(moment.utcSeconds), Level::info);
            sink.flush();
            // THEN the ring has moved once per local day, and the line shows the local time
            EXPECT_EQ(manager->currentLogFileNumber(), moment.ringMoves);
            const auto records = sink.logFileRecords();
            ASSERT_FALSE(records.empty());
            const auto newest = std::find_if(records.rbegin(), records.rend(), [&](const LogFileRecord& r) {
                return r.body == "at " + std::to_string(moment.utcSeconds) + "\n";
            });
            ASSERT_NE(newest, records.rend());
            EXPECT_EQ(newest->header, std::string("[INFO ") + moment.localTime + "]");
        }
    }
    useUtc();
}

TEST_F(FileSinkTest, TheHubCountsLostLinesAsDroppedAndTheExitReportCountsThoseNeverRecorded) {
    // GIVEN a hub writing to the file sink
    start();
    ApplicationNotificationCenter center;
    auto hub = LogManager::create(center);
    sink->setLevels({Level::info, Level::error});
    ASSERT_TRUE(hub->add(sink));
    const std::string first = "first " + std::string(8000, 'x'); // room for what standard error gets below
    hub->log(first, Level::info);
    hub->flush();
    ::testing::internal::CaptureStderr();
    std::string reported;
    {
        // WHEN the disk is full and ten lines are logged
        const FileSizeLimit full(fs::file_size(logs() / "0.log"));
        for (int i = 0; i < 10; ++i) {
            hub->log("lost " + std::to_string(i), Level::info);
        }
        hub->flush();
        // THEN the hub counts them with the lines it dropped
        EXPECT_EQ(hub->droppedLineCount(), 10U);
        // WHEN the program exits before writing works again
        hub->shutdown();
        reported = ::testing::internal::GetCapturedStderr();
    }
    // THEN the exit report on standard error counts them
    EXPECT_NE(reported.find("Logging stopped at exit: 10 log lines were dropped."), std::string::npos)
        << reported;
    EXPECT_EQ(readFile(logs() / "0.log"), record("[INFO 2024-01-02 03:04:05]", first));
}

TEST(FileSinkOnAFullFileSystem, EveryLineIsWrittenOrCountedAndTheFileRecordsTheGap) {
    // GIVEN a log folder on a file system of 256 KiB, a quarter of it taken by another file (in a
    // child process with mount namespace of its own; skipped where mounting is not allowed)
    TemporaryDirectory outside;
    const fs::path mountPoint = outside.path() / "documents";
    const fs::path results = outside.path() / "results.txt";
    fs::create_directory(mountPoint);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0) {
            ::_exit(kCannotDropPrivileges);
        }
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        writeFile(mountPoint / "filler", std::string(64 * 1024, 'f'));
        // WHEN 2,010 lines of some 200 bytes are logged, more than there is room for
        auto manager = std::make_shared<FileLoggerManager>(
            FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), mountPoint});
        auto sink = std::make_shared<FileSink>(manager);
        sink->setLevels({Level::info, Level::error});
        ApplicationNotificationCenter center;
        auto hub = LogManager::create(center);
        hub->add(sink);
        const std::string padding(150, 'x');
        constexpr int kLines = 2010;
        for (int i = 0; i < kLines; ++i) {
            hub->log("line " + std::to_string(i) + " " + padding, Level::info);
        }
        hub->flush();
        const std::uint64_t dropped = hub->droppedLineCount();
        // AND room is made, and one more line logged
        fs::remove(mountPoint / "filler");
        hub->log("after", Level::info);
        hub->flush();
        long written = 0;
        long recorded = -1;
        std::string last;
        for (const auto& entry : sink->logFileRecords()) {
            written += entry.body.starts_with("line ") && entry.body.ends_with(padding + "\n") ? 1 : 0;
            const auto at = entry.body.find(" log lines were lost between ");
            if (at != std::string::npos) {
                recorded = std::stol(entry.body.substr(entry.body.rfind(": ", at) + 2));
            }
            last = entry.body;
        }
        std::ofstream(results) << kLines << ' ' << written << ' ' << dropped << ' ' << recorded << ' '
                               << (last == "after\n");
        hub.reset();
        ::_exit(0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotDropPrivileges) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0);
    long lines = 0, written = 0, dropped = 0, recorded = 0, lastIsAfter = 0;
    std::ifstream(results) >> lines >> written >> dropped >> recorded >> lastIsAfter;
    // THEN some lines were lost, every line was either written or counted as dropped, the file
    // says how many were lost, and the line after the gap is written
    EXPECT_GT(dropped, 0);
    EXPECT_GT(written, 0);
    EXPECT_EQ(written + dropped, lines);
    EXPECT_EQ(recorded, dropped);
    EXPECT_EQ(lastIsAfter, 1);
}
