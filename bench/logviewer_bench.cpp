// Opening the log window over a full ring: 20 MB of records in four files, read back through the
// file sink, put into the log viewer's list model and shown in a QListView with uniform item sizes
// until the first rows are painted. The budget is one second; each run prints its time and the
// ratio to that budget (goal: at most 1.0).
#include "app/FileLogsViewModel.h"
#include "brivane/logger/FileLogger.h"
#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/MemorySettingsStore.h"

#include <QApplication>
#include <QListView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using brivane::logger::FileLogger;
using brivane::logger::FileLoggerEnvironment;
using brivane::logger::FileLoggerManager;
using brivane::logger::LogClock;
using brivane::logger::MemorySettingsStore;

namespace {

// Each of the four files is filled until it holds at least 5,242,880 bytes (kRingBytes / kFiles),
// so the ring ends up slightly above 20 MB.
constexpr std::size_t kRingBytes = 20u * 1024u * 1024u;
constexpr int kFiles = 4;
// Five runs give an odd count, so the median below is a single middle value.
constexpr int kRuns = 5;
constexpr double kBudgetMs = 1000.0;

// Wall time in fractional milliseconds, measured on the steady clock.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Four files of program-like records, a few of them several lines long. Answers the record count.
std::size_t writeRing(const fs::path& logs) {
    fs::create_directories(logs);
    std::size_t records = 0;
    for (int file = 0; file < kFiles; ++file) {
        std::ofstream out(logs / (std::to_string(file) + ".log"), std::ios::binary);
        std::size_t written = 0;
        // The condition is checked before each record, so a file can overrun its quarter by up to
        // one record.
        for (int line = 0; written < kRingBytes / kFiles; ++line) {
            // The day comes from the file index (1 to 4), the minute cycles over 10..59 and the
            // second over 10..58.
            std::string record = "[Selvo-Logger] [INFO 2024-01-0" + std::to_string(file + 1) + " 10:" +
                                 std::to_string(10 + line % 50) + ":" + std::to_string(10 + line % 49) +
                                 "] AnswerViewModel.cpp - startRequest() - line 212: Request " +
                                 std::to_string(line) + " finished with 1534 characters of answer";
            // Records 0, 50, 100, ... get two indented detail lines. Each is still counted as one
            // record, and the row check below relies on that count.
            if (line % 50 == 0) {
                record += "\n  first detail line\n  second detail line";
            }
            record += '\n';
            out << record;
            written += record.size();
            ++records;
        }
    }
    return records;
}

} // namespace

int main(int argc, char** argv) {
    // A caller's platform choice is kept; otherwise offscreen rendering lets the bench run without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);

    // mkdtemp rewrites the trailing X's inside the buffer, which is why it gets the string's
    // mutable data().
    std::string pattern = (fs::temp_directory_path() / "brivane-logviewer-bench-XXXXXX").string();
    const fs::path documents = ::mkdtemp(pattern.data());
    const std::size_t records = writeRing(documents / "logs");
    std::printf("ring: %d files, %.1f MB, %zu records\n", kFiles, kRingBytes / (1024.0 * 1024.0), records);

    std::vector<double> totals;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();

        // The settings, manager, logger and model are all rebuilt inside the timed span, so every
        // run pays again for reading the four files.
        auto settings = std::make_shared<MemorySettingsStore>();
        settings->setInteger(FileLoggerManager::kCurrentLogFileNumberKey, 2);
        settings->setDate(FileLoggerManager::kDateOfLastLogKey, LogClock::system()->now());
        FileLogger fileLogger(std::make_shared<FileLoggerManager>(
            FileLoggerEnvironment{settings, documents, LogClock::system()}));
        brivane::app::FileLogsViewModel model(fileLogger);
        // This covers reading and model building only; totalMs later adds view setup and the first
        // paint.
        const double modelMs = millisecondsSince(start);

        QListView view;
        // With uniform sizes the view measures one row and uses that height for every row, instead
        // of measuring each record.
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(600, 500);
        view.show();
        // Scrolling to the bottom and back makes the view lay out the whole row range before the
        // first rows are painted.
        view.scrollToBottom();
        view.scrollToTop();
        QApplication::processEvents();
        const double totalMs = millisecondsSince(start);

        // A record spanning three lines must still be exactly one row, so the row count has to
        // equal the records written.
        if (model.rowCount() != static_cast<int>(records)) {
            std::fprintf(stderr, "expected %zu rows, the model has %d\n", records, model.rowCount());
            return 1;
        }
        std::printf("run %d: records read and model built %.1f ms, shown %.1f ms (ratio to the 1 s budget %.3f)\n",
                    run + 1, modelMs, totalMs, totalMs / kBudgetMs);
        totals.push_back(totalMs);
    }

    // After sorting the five totals, index 5 / 2 = 2 is the middle one.
    std::sort(totals.begin(), totals.end());
    const double median = totals[totals.size() / 2];
    std::printf("median: %.1f ms to open a %.0f MB ring; ratio to the 1 s budget: %.3f (goal <= 1.0)\n", median,
                kRingBytes / (1024.0 * 1024.0), median / kBudgetMs);
    fs::remove_all(documents);
    return 0;
}
