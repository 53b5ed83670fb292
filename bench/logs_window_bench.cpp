// Opening the log window's own view (LogViewer: the list model, the rows wrapped to the list's width
// and laid out, and their painter) over a 20 MB ring and over a 300 MB one (what a flood writes in
// a few seconds). Each run prints how long the window took to show (with its busy indicator) and how
// long until the first rows were painted, and the memory the window holds once its rows are read.
// The budget is one second to the first rows; each line prints the ratio to it (goal: at most 1.0).
#include "app/LogViewer.h"
#include "app/LogViewerModel.h"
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
#include <malloc.h>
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

constexpr std::size_t kMiB = 1024u * 1024u;
constexpr int kFiles = 4;
constexpr double kBudgetMs = 1000.0;

void writeRing(const fs::path& logs, std::size_t ringBytes) {
    fs::create_directories(logs);
    for (int file = 0; file < kFiles; ++file) {
        std::ofstream out(logs / (std::to_string(file) + ".log"), std::ios::binary);
        std::size_t written = 0;
        for (int line = 0; written < ringBytes / kFiles; ++line) {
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

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stod(line.substr(6)) / 1024.0; // kB
        }
    }
    return 0;
}

struct Run {
    double shownMs = 0;
    double rowsMs = 0;
    double heldMiB = 0;
    int rows = 0;
};

Run openOnce(const fs::path& documents) {
    ::malloc_trim(0);
    const double before = residentMiB();
    Run run;
    const auto start = Clock::now();
    auto settings = std::make_shared<MemorySettingsStore>();
    settings->setInteger(FileLoggerManager::kCurrentLogFileNumberKey, 2);
    settings->setDate(FileLoggerManager::kDateOfLastLogKey, LogClock::system()->now());
    const FileSink fileSink(
        std::make_shared<FileLoggerManager>(FileLoggerEnvironment{settings, documents, LogClock::system()}));
    brivane::app::LogViewer view(fileSink);
    view.resize(500, 600);
    view.show();
    QApplication::processEvents();
    view.grab(); // the window with its busy indicator
    run.shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    while (view.model().isLoading()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    QApplication::processEvents();
    view.grab(); // the first rows
    run.rowsMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.heldMiB = residentMiB() - before;
    run.rows = view.listView()->model()->rowCount();
    return run;
}

void measure(const fs::path& documents, std::size_t ringBytes, int runs) {
    writeRing(documents / "logs", ringBytes);
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i) {
        all.push_back(openOnce(documents));
        const Run& run = all.back();
        std::printf("%zu MB ring, run %d: %d rows; shown in %.1f ms, first rows painted in %.1f ms (ratio to "
                    "the 1 s budget %.3f); %.0f MiB held\n",
                    ringBytes / kMiB, i + 1, run.rows, run.shownMs, run.rowsMs, run.rowsMs / kBudgetMs,
                    run.heldMiB);
    }
    std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.rowsMs < b.rowsMs; });
    const Run& median = all[all.size() / 2];
    std::printf(
        "median over a %zu MB ring: shown in %.1f ms, first rows in %.1f ms (ratio %.3f, goal <= 1.0), "
        "%.0f MiB held (at most %zu MiB of text is kept)\n",
        ringBytes / kMiB, median.shownMs, median.rowsMs, median.rowsMs / kBudgetMs, median.heldMiB,
        brivane::app::LogViewerModel::kMaxTextBytes / kMiB);
    fs::remove_all(documents / "logs");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    std::string pattern = (fs::temp_directory_path() / "brivane-logs-window-bench-XXXXXX").string();
    const fs::path documents = ::mkdtemp(pattern.data());
    measure(documents, 20 * kMiB, 5);
    measure(documents, 300 * kMiB, 2);
    fs::remove_all(documents);
    return 0;
}
