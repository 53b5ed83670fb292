// Opening the log window's own view (LogViewer: the list model, every record's rows wrapped to
// the list's width and laid out, and their painter) over a 20 MB ring, until the first rows are
// painted. The budget is one second; each run
// prints its time and the ratio to that budget (goal: at most 1.0).
#include "app/LogViewer.h"
#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "brivane/logger/sinks/FileSink.h"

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
using brivane::logger::FileLoggerEnvironment;
using brivane::logger::FileLoggerManager;
using brivane::logger::FileSink;
using brivane::logger::LogClock;
using brivane::logger::MemorySettingsStore;

namespace {

constexpr std::size_t kRingBytes = 20u * 1024u * 1024u;
constexpr int kFiles = 4;
constexpr int kRuns = 5;
constexpr double kBudgetMs = 1000.0;

void writeRing(const fs::path& logs) {
    fs::create_directories(logs);
    for (int file = 0; file < kFiles; ++file) {
        std::ofstream out(logs / (std::to_string(file) + ".log"), std::ios::binary);
        std::size_t written = 0;
        for (int line = 0; written < kRingBytes / kFiles; ++line) {
            std::string record = "[Selvo-Logger] [INFO 2024-01-0" + std::to_string(file + 1) +
                                 " 10:11:12] LoginView.cpp - signIn() - line 153: attempt " +
                                 std::to_string(line) + " ended after a lookup of the stored session";
            if (line % 40 == 0) {
                record += "\n  detail line one\n  detail line two";
            }
            record += '\n';
            out << record;
            written += record.size();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    std::string pattern = (fs::temp_directory_path() / "brivane-logs-window-bench-XXXXXX").string();
    const fs::path documents = ::mkdtemp(pattern.data());
    writeRing(documents / "logs");

    std::vector<double> totals;
    int rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        auto settings = std::make_shared<MemorySettingsStore>();
        settings->setInteger(FileLoggerManager::kCurrentLogFileNumberKey, 2);
        settings->setDate(FileLoggerManager::kDateOfLastLogKey, LogClock::system()->now());
        const FileSink fileSink(std::make_shared<FileLoggerManager>(
            FileLoggerEnvironment{settings, documents, LogClock::system()}));
        brivane::app::LogViewer view(fileSink);
        view.resize(500, 600);
        view.show();
        view.listView()->scrollToBottom();
        view.listView()->scrollToTop();
        QApplication::processEvents();
        view.grab(); // paint the visible rows
        const double totalMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        rows = view.listView()->model()->rowCount();
        std::printf("run %d: %d rows, shown and painted in %.1f ms (ratio to the 1 s budget %.3f)\n", run + 1,
                    rows, totalMs, totalMs / kBudgetMs);
        totals.push_back(totalMs);
    }
    std::sort(totals.begin(), totals.end());
    const double median = totals[totals.size() / 2];
    std::printf(
        "median: %.1f ms to open the log window over a %.0f MB ring (%d rows); ratio to the 1 s budget: "
        "%.3f (goal <= 1.0)\n",
        median, kRingBytes / (1024.0 * 1024.0), rows, median / kBudgetMs);
    fs::remove_all(documents);
    return 0;
}
