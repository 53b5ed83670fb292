/*
 * Tests the file sink and its manager, which write a ring of numbered .log files in a logs folder
 * and keep the ring size, the current file number and the date of the last line in a settings
 * store. Each test gives the manager an in-memory store, a temporary documents folder and a
 * FakeClock, writes lines, moves the clock in whole days and then reads the files, the store and
 * the parsed records. The tests cover the first launch, moving through the ring on a change of
 * day, bad stored values, splitting records, the zip archive, changing the file count, failed
 * writes and mail attachments.
 */
#include "LoggerTestSupport.h"
#include "brivane/logger/FileLogger.h"
#include "brivane/logger/MailData.h"
#include "brivane/logger/MemorySettingsStore.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <fstream>
#include <sstream>

using namespace brivane::logger;
using namespace brivane::logger::test_support;
namespace fs = std::filesystem;
using std::chrono::hours;

namespace {

// Reads the file as raw bytes; for a missing file the stream copies nothing and the result is an
// empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates first, so the file holds exactly the given text; tests use it to plant stale or
// unreadable content.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Builds one line the way the sink writes it: marker, bracketed header with level and time, a
// blank, the message and a line feed.
std::string record(const std::string& header, const std::string& message) {
    return "[Selvo-Logger] " + header + " " + message + "\n";
}

class FileLoggerTest : public ::testing::Test {
  protected:
    // Fixes the time zone, so headers show the clock's moments in UTC on any machine.
    void SetUp() override { useUtc(); }

    // Makes the manager (reading the store) and a sink over it.
    void start() {
        // The manager reads the store and writes defaults back as it is built, so tests that plant
        // stored values must do so before start().
        manager = std::make_shared<FileLoggerManager>(FileLoggerEnvironment{store, documents.path(), clock});
        sink = std::make_shared<FileLogger>(manager);
    }
    // Flushing after each line lets the test read the file straight away.
    void write(const std::string& message, Level level = Level::info) {
        sink->log(message, level);
        sink->flush();
    }
    fs::path logs() const { return documents.path() / "logs"; }
    // value() requires a log folder; the names are sorted so the comparison does not depend on the
    // order of the manager's list.
    std::vector<std::string> logFileNames() const {
        std::vector<std::string> names;
        const auto urls = manager->logFilesUrls().value();
        for (const auto& url : urls) {
            names.push_back(url.filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // These members are built before start() runs, so the manager always finds the store, the
    // folder and a clock at the example moment.
    TemporaryDirectory documents;
    std::shared_ptr<MemorySettingsStore> store = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(exampleMoment());
    std::shared_ptr<FileLoggerManager> manager;
    std::shared_ptr<FileLogger> sink;
};

} // namespace

TEST_F(FileLoggerTest, FirstLaunchStoresTheRingAndWritesTheFirstFile) {
    ::testing::internal::CaptureStdout();
    start();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // Building the manager prints the log folder once as a file URL ending in "/.".
    EXPECT_EQ(printed, "File log directory: file://" + logs().string() + "/.\n");
    // On first launch the store gets file 0, a ring of four and the clock's current moment as the
    // last-log date.
    EXPECT_EQ(store->integer("currentLogFileNumber"), 0);
    EXPECT_EQ(store->integer("numOfLogFiles"), 4);
    EXPECT_EQ(store->date("dateOfLastLog"), exampleMoment());
    // The file is opened lazily by the first line, not when the manager is built.
    EXPECT_FALSE(manager->hasOpenHandle()); // the first line opens the file
    EXPECT_EQ(sink->levels(), std::vector<Level>{Level::info});

    write("hello");
    // The header uses the clock's time at the moment of writing.
    EXPECT_EQ(readFile(logs() / "0.log"), "[Selvo-Logger] [INFO 2024-01-02 03:04:05] hello\n");
    write("again", Level::error);
    EXPECT_EQ(readFile(logs() / "0.log"),
              record("[INFO 2024-01-02 03:04:05]", "hello") + record("[ERROR 2024-01-02 03:04:05]", "again"));
}

TEST_F(FileLoggerTest, TheFirstLineOnANewDayMovesToAnEmptiedFile) {
    start();
    write("day one");
    // Planting old text in the next file shows that moving to it empties it instead of appending.
    writeFile(logs() / "1.log", "stale text from an old ring\n");
    // Twenty-four hours crosses into the next day, so the number goes from 0 to 1 and the store
    // follows.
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

TEST_F(FileLoggerTest, RingMovesOneFilePerLoggedDayChange) {
    struct Case {
        const char* name;
        std::vector<int> dayOffsets; // the days on which one line is written
        std::int64_t expectedNumber;
    };
    // Every change of day between two lines moves exactly one file, however large the gap and in
    // either direction: five days in a row in a ring of four go 0, 1, 2, 3, 0, while a week's gap
    // or a day back moves only from 0 to 1.
    const std::vector<Case> table{
        {"five days reuse the first file", {0, 1, 2, 3, 4}, 0},
        {"a week's pause moves one file", {0, 7}, 1},
        {"a clock set back moves too", {0, -1}, 1},
        {"same day stays", {0, 0}, 0},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, store and clock, so cases share no ring.
        TemporaryDirectory folder;
        auto localStore = std::make_shared<MemorySettingsStore>();
        auto localClock = std::make_shared<FakeClock>(exampleMoment());
        auto localManager =
            std::make_shared<FileLoggerManager>(FileLoggerEnvironment{localStore, folder.path(), localClock});
        FileLogger localSink(localManager);
        for (int day : c.dayOffsets) {
            // The clock is set to an absolute time, so a negative offset moves it back.
            localClock->set(exampleMoment() + hours(24 * day));
            localSink.log("day " + std::to_string(day), Level::info);
        }
        localSink.flush();
        EXPECT_EQ(localManager->currentLogFileNumber(), c.expectedNumber);
        // Records start with the current file, which the last change of day emptied, so its first
        // record is the last line written; with no change both lines read day 0.
        const auto last = localManager->logFileRecords().front();
        EXPECT_EQ(last.body, "day " + std::to_string(c.dayOffsets.back()) + "\n");
    }
}

TEST_F(FileLoggerTest, FiveDaysLeaveFourFilesWithTheFifthDayInTheFirst) {
    start();
    // Five days in a ring of four use 0, 1, 2, 3 and then wrap to 0.
    for (int day = 0; day < 5; ++day) {
        clock->set(exampleMoment() + hours(24 * day));
        write("day " + std::to_string(day));
    }
    // Only four files exist, and the fifth day's line replaced what 0.log held.
    EXPECT_EQ(logFileNames(), (std::vector<std::string>{"0.log", "1.log", "2.log", "3.log"}));
    EXPECT_EQ(readFile(logs() / "0.log"), record("[INFO 2024-01-06 03:04:05]", "day 4"));
}

TEST_F(FileLoggerTest, StoredValuesOfTheWrongTypeAreReplaced) {
    // Text stored where a number or date belongs is replaced with the defaults, and those are
    // written back to the store.
    store->setText("numOfLogFiles", "four");
    store->setText("currentLogFileNumber", "two");
    store->setText("dateOfLastLog", "yesterday");
    start();
    EXPECT_EQ(store->integer("numOfLogFiles"), 4);
    EXPECT_EQ(store->integer("currentLogFileNumber"), 0);
    EXPECT_EQ(store->date("dateOfLastLog"), exampleMoment());
    EXPECT_EQ(manager->numOfLogFiles(), 4);
}

TEST_F(FileLoggerTest, AStoredPositionOutsideTheRingIsWrittenButNotRead) {
    // 7 is outside a ring of four: the line still goes to 7.log, but reading walks only the ring's
    // files, so no records come back.
    store->setInteger("currentLogFileNumber", 7);
    store->setDate("dateOfLastLog", exampleMoment());
    start();
    write("outside");
    EXPECT_TRUE(fs::exists(logs() / "7.log"));
    EXPECT_TRUE(sink->logFileRecords().empty());
    // The next day wraps back into the ring.
    clock->advance(hours(24));
    write("inside");
    EXPECT_EQ(manager->currentLogFileNumber(), 0);
    ASSERT_EQ(sink->logFileRecords().size(), 1U);
}

TEST_F(FileLoggerTest, RecordsComeBackNewestFileFirstThroughTheRing) {
    // GIVEN four files and the current number 2
    fs::create_directories(logs());
    for (int n = 0; n < 4; ++n) {
        writeFile(
            logs() / (std::to_string(n) + ".log"),
            record("[INFO 2024-01-0" + std::to_string(n + 1) + " 00:00:00]", "file " + std::to_string(n)) +
                record("[DEBUG 2024-01-0" + std::to_string(n + 1) + " 00:00:01]",
                       "second " + std::to_string(n)));
    }
    // Starting at 2 shows that reading begins at the current file and wraps past the end of the
    // ring.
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
    // Each record keeps its own header, here the second line of 2.log.
    EXPECT_EQ(sink->logFileRecords()[1].header, "[DEBUG 2024-01-03 00:00:01]");
}

TEST_F(FileLoggerTest, MessagesWithTheMarkerOrLineFeedsReadBack) {
    start();
    // The marker inside a message splits that line into two records on reading.
    write("before [Selvo-Logger] after");
    write("line one\nline two\n");
    const auto records = sink->logFileRecords();
    ASSERT_EQ(records.size(), 3U);
    // The text before the marker becomes the body, with its trailing blank kept.
    EXPECT_EQ(records[0], (LogFileRecord{"[INFO 2024-01-02 03:04:05]", "before "}));
    // The part after the marker has no "]": its header is the piece itself.
    EXPECT_EQ(records[1], (LogFileRecord{"after\n]", ""}));
    // The message's own line feed and the one the sink adds both stay in the body.
    EXPECT_EQ(records[2], (LogFileRecord{"[INFO 2024-01-02 03:04:05]", "line one\nline two\n\n"}));
}

TEST(FileLoggerRecordParser, Pieces) {
    // The pieces are the texts after the marker. The leading blank is dropped; without "]" the
    // header is the rest plus "]" and the body is empty; after "]" one character is skipped, so
    // "]!" leaves an empty body and a two-byte letter right after "]" is skipped whole.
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
        // parseRecord is static, so pieces can be checked without a manager.
        const auto parsed = FileLoggerManager::parseRecord(piece);
        EXPECT_EQ(parsed.header, header) << piece;
        EXPECT_EQ(parsed.body, body) << piece;
    }
}

TEST_F(FileLoggerTest, ArchiveOfNoFilesSaysSo) {
    start();
    ::testing::internal::CaptureStdout();
    // Right after start no line has been written and, as the file opens lazily, no file exists, so
    // both calls give no value.
    EXPECT_EQ(sink->archivedLogFilesUrl(), std::nullopt);
    EXPECT_EQ(sink->archivedLogFilesSize(), std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "archivedLogFilesUrl - no log files.\narchivedLogFilesUrl - no log files.\n");
}

TEST_F(FileLoggerTest, ArchiveHoldsEveryLogFileByName) {
    start();
    write("first day");
    clock->advance(hours(24));
    write("second day");
    const auto archive = sink->archivedLogFilesUrl();
    ASSERT_TRUE(archive.has_value());
    // The archive is written into the documents folder itself, beside the logs folder.
    EXPECT_EQ(*archive, documents.path() / "log_files_archive.zip.zip");
    // The reported size is the archive's size on disk.
    EXPECT_EQ(sink->archivedLogFilesSize(), fs::file_size(*archive));

    unzFile zip = unzOpen64(archive->c_str());
    ASSERT_NE(zip, nullptr);
    std::map<std::string, std::string> entries;
    // Visits every entry, checks that it is deflated and reads all of it, keyed by its name.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info64 info{};
        ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_EQ(info.compression_method, Z_DEFLATED);
        ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        // The buffer is sized from the entry's uncompressed size, so one read takes the whole
        // entry and must return exactly that count.
        std::string content(info.uncompressed_size, '\0');
        EXPECT_EQ(unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size())),
                  static_cast<int>(content.size()));
        unzCloseCurrentFile(zip);
        entries[name] = content;
    }
    unzClose(zip);
    // Entries use bare file names, and each one matches its file on disk byte for byte.
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"0.log", readFile(logs() / "0.log")},
                                                           {"1.log", readFile(logs() / "1.log")}}));
    EXPECT_EQ(entries["1.log"], record("[INFO 2024-01-03 03:04:05]", "second day"));
}

TEST_F(FileLoggerTest, LoweringTheCountDeletesEveryFileAndResets) {
    start();
    for (int day = 0; day < 3; ++day) {
        clock->set(exampleMoment() + hours(24 * day));
        write("day " + std::to_string(day));
    }
    // The reset stamps the store with this later time, not with the time of the last line.
    clock->advance(hours(5));
    // Lowering the count from four to two deletes every log file, leaves one empty 0.log and sets
    // the number back to 0.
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

TEST_F(FileLoggerTest, LoweringFromALargeCountResetsOnce) {
    start();
    sink->setNumOfLogFiles(6);
    write("kept until the lowering");
    sink->setNumOfLogFiles(5); // deletes, resets to 4, then stores 5: no second pass
    EXPECT_EQ(manager->numOfLogFiles(), 5);
    EXPECT_EQ(store->integer("numOfLogFiles"), 5);
    EXPECT_TRUE(sink->logFileRecords().empty());
    // Setting six and then resetting brings the count back to the default of four.
    manager->setNumOfLogFiles(6);
    manager->reset();
    EXPECT_EQ(manager->numOfLogFiles(), 4);
}

TEST_F(FileLoggerTest, ACountBelowOneCountsAsOne) {
    // Stored counts of 0 and -3 are both read as one.
    for (std::int64_t stored : {0, -3}) {
        TemporaryDirectory folder;
        auto localStore = std::make_shared<MemorySettingsStore>();
        localStore->setInteger("numOfLogFiles", stored);
        auto localClock = std::make_shared<FakeClock>(exampleMoment());
        auto localManager =
            std::make_shared<FileLoggerManager>(FileLoggerEnvironment{localStore, folder.path(), localClock});
        FileLogger localSink(localManager);
        EXPECT_EQ(localManager->numOfLogFiles(), 1);
        localSink.log("one", Level::info);
        localClock->advance(hours(24));
        localSink.log("two", Level::info); // a ring of one empties its file on a new day
        EXPECT_EQ(localManager->currentLogFileNumber(), 0);
        // The file holds only the second day's line, because the day change emptied it.
        ASSERT_EQ(localSink.logFileRecords().size(), 1U);
        EXPECT_EQ(localSink.logFileRecords()[0].body, "two\n");
    }
    start();
    // The setter treats zero as one in the same way, and writing still works.
    sink->setNumOfLogFiles(0);
    EXPECT_EQ(manager->numOfLogFiles(), 1);
    write("still written");
    EXPECT_EQ(sink->logFileRecords().size(), 1U);
}

TEST_F(FileLoggerTest, AFailedWriteIsReportedOnceAndWritingResumes) {
    // GIVEN the current file points at a full device
    start();
    fs::create_directories(logs());
    // /dev/full fails every write for lack of space, so each line sent to 0.log is lost.
    fs::create_symlink("/dev/full", logs() / "0.log");
    ::testing::internal::CaptureStderr();
    write("lost one");
    write("lost two");
    const std::string reported = ::testing::internal::GetCapturedStderr();
    // THEN one report, and no crash
    EXPECT_NE(reported.find("could not be written"), std::string::npos) << reported;
    // The first and last place of the report are the same, so two failed writes produced one
    // report.
    EXPECT_EQ(reported.find("could not be written"), reported.rfind("could not be written"));
    // WHEN the disk has room again
    fs::remove(logs() / "0.log");
    write("back");
    EXPECT_EQ(readFile(logs() / "0.log"), record("[INFO 2024-01-02 03:04:05]", "back"));
}

TEST_F(FileLoggerTest, AFileRemovedUnderneathIsStartedAgain) {
    start();
    write("first");
    // After the file is removed from under the sink, the next line starts a new file that holds
    // only that line.
    fs::remove(logs() / "0.log");
    write("second");
    EXPECT_EQ(readFile(logs() / "0.log"), record("[INFO 2024-01-02 03:04:05]", "second"));
}

TEST_F(FileLoggerTest, DeleteAllLogFilesAndMailAttachments) {
    start();
    write("one");
    clock->advance(hours(24));
    write("two");
    // The mail attaches each log file; two days of lines give two files.
    const MailData mail("Logs", std::vector<std::string>{"a@example.com"}, "See attached", manager);
    ASSERT_TRUE(mail.attachments.has_value());
    ASSERT_EQ(mail.attachments->size(), 2U);
    for (const auto& attachment : *mail.attachments) {
        EXPECT_EQ(attachment.mimeType, "text/plain");
        const std::string content(attachment.data.begin(), attachment.data.end());
        EXPECT_EQ(content, readFile(logs() / attachment.fileName));
    }
    // Deleting leaves one empty 0.log and sets the number back to 0, so no records remain.
    sink->deleteAllLogFiles();
    EXPECT_EQ(logFileNames(), std::vector<std::string>{"0.log"});
    EXPECT_EQ(manager->currentLogFileNumber(), 0);
    EXPECT_TRUE(sink->logFileRecords().empty());
}

TEST_F(FileLoggerTest, MailAttachmentsHoldBufferedLinesAndSkipFilesThatAreNotText) {
    // GIVEN a line handed to the sink but not yet written, and a log file that is not UTF-8 text
    start();
    // The line is not flushed, yet the attachment holds it, so making the mail writes buffered
    // lines out first.
    sink->log("still buffered", Level::info);
    // The length is passed so the string keeps exactly these nine bytes.
    writeFile(logs() / "3.log", std::string("\xff\xfe broken", 9));
    // WHEN the mail is made
    const MailData mail("Logs", std::nullopt, "See attached", manager);
    // THEN the current file is attached with the buffered line, and the broken file is left out
    ASSERT_TRUE(mail.attachments.has_value());
    ASSERT_EQ(mail.attachments->size(), 1U);
    const auto& attachment = mail.attachments->front();
    EXPECT_EQ(attachment.fileName, "0.log");
    EXPECT_EQ(std::string(attachment.data.begin(), attachment.data.end()),
              record("[INFO 2024-01-02 03:04:05]", "still buffered"));
}

TEST(FileLoggerWithoutFolder, WritesAndReadsNothing) {
    // With no folder and no clock, nothing is written or read, and the mail has no attachment list
    // at all instead of an empty one.
    auto manager = std::make_shared<FileLoggerManager>(
        FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), std::nullopt, nullptr});
    FileLogger sink(manager);
    sink.log("nowhere", Level::info);
    EXPECT_EQ(manager->logDirUrl(), std::nullopt);
    EXPECT_TRUE(sink.logFileRecords().empty());
    EXPECT_EQ(sink.logFilesUrls(), std::nullopt);
    const MailData mail("s", std::nullopt, "m", manager);
    EXPECT_EQ(mail.attachments, std::nullopt);
}
