// Caller cost and end-to-end throughput of the logging hub with its file sink, side by side with
// spdlog's async logger over a daily file sink (block policy, so neither side may lose a line).
//
// Each run sends 1,000,000 messages shaped like the program's own ("file - function - line N: text")
// from 1 or 4 producer threads, and 1,000,000 from each of 8 threads (a busy program has more than
// four threads logging). Caller cost: each producer's loop time divided by its message count.
// Throughput: lines on disk from releasing the producers until the last line is on disk (the hub's
// drain, spdlog's shutdown). spdlog's block policy makes its producers wait and loses nothing; our
// hub never makes a caller wait and drops what passes its bounded backlog, counted and reported.
// The files are counted afterwards: lines written and lines dropped must add up to the lines sent,
// or the run fails. Peak RSS: the process's high-water mark during the run (reset before it
// through /proc/self/clear_refs).
//
// The flood row: 8 producers log as fast as they can for 6 s, against spdlog's async logger with
// its overrun policy (the oldest queued line gives way), so both sides may drop. It reports peak RSS,
// the lines written to disk and dropped, and how long the logger takes to stop afterwards (our
// hub's shutdown, as at exit; spdlog's shutdown).
#include "brivane/logger/Log.h"
#include "brivane/logger/LogManager.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "brivane/logger/sinks/FileSink.h"

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMessages = 1'000'000;

struct RunResult {
    double callerNanosPerMessage = 0;
    double messagesPerSecond = 0;
    double peakRssMiB = 0;
    double droppedShare = 0;
};

// Starts a new high-water mark of the resident set (Linux 4.0 and later), after handing the memory
// the previous run freed back to the system, so that one peer's run does not count the other's heap.
void resetPeakRss() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakRssMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stod(line.substr(6)) / 1024.0; // kB
        }
    }
    return 0;
}

// Results by "<peer>/<threads>", averaged over the benchmark's iterations.
std::map<std::string, std::vector<RunResult>> results;

fs::path freshFolder() {
    std::string pattern = (fs::temp_directory_path() / "brivane-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

std::size_t countLines(const fs::path& folder) {
    std::size_t lines = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".log") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string line;
            while (std::getline(in, line)) {
                ++lines;
            }
        }
    }
    return lines;
}

// The hub's records of dropped lines in the log files.
std::size_t countReports(const fs::path& folder) {
    std::size_t reports = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".log") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string line;
            while (std::getline(in, line)) {
                reports += line.find("log lines were dropped") != std::string::npos ? 1 : 0;
            }
        }
    }
    return reports;
}

// Runs `produce(thread, count)` on `threads` threads released together; returns the mean caller cost.
template <class Produce>
double runProducers(int threads, int perThread, Produce produce, Clock::time_point& released) {
    std::barrier start(threads + 1);
    std::vector<double> nanos(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            const auto begin = Clock::now();
            produce(t, perThread);
            nanos[t] = std::chrono::duration<double, std::nano>(Clock::now() - begin).count() / perThread;
        });
    }
    released = Clock::now();
    start.arrive_and_wait();
    for (auto& worker : workers) {
        worker.join();
    }
    double sum = 0;
    for (double n : nanos) {
        sum += n;
    }
    return sum / threads;
}

// Ends one run: the time since the producers were released, and every line counted on disk.
bool recordRun(benchmark::State& state, const std::string& peer, int threads, int perThread,
               const fs::path& folder, double caller, Clock::time_point released, std::uint64_t dropped = 0,
               std::size_t reports = 0) {
    const double seconds = std::chrono::duration<double>(Clock::now() - released).count();
    const double rss = peakRssMiB();
    state.SetIterationTime(seconds);
    state.counters["peakRssMiB"] = rss; // the last run's, also shown when a peer runs alone
    const auto lines = countLines(folder);
    fs::remove_all(folder);
    const auto sent = static_cast<std::size_t>(perThread) * static_cast<std::size_t>(threads);
    // Our hub's records of dropped lines are lines of the file as well.
    if (lines - std::min(lines, reports) + dropped != sent) {
        state.SkipWithError("lines are unaccounted for");
        return false;
    }
    const auto written = lines - std::min(lines, reports);
    state.counters["droppedPercent"] = 100.0 * static_cast<double>(dropped) / static_cast<double>(sent);
    results[peer + "/" + std::to_string(threads)].push_back(
        {caller, static_cast<double>(written) / seconds, rss, static_cast<double>(dropped) / sent});
    return true;
}

// A hub of its own with a file sink over `folder`, at the program's levels.
std::shared_ptr<brivane::logger::LogManager>
hubWritingTo(const fs::path& folder, brivane::logger::ApplicationNotificationCenter& center) {
    using namespace brivane::logger;
    auto hub = LogManager::create(center);
    auto manager = std::make_shared<FileLoggerManager>(
        FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), folder, LogClock::system()});
    auto sink = std::make_shared<FileSink>(manager);
    sink->setLevels({Level::error, Level::info, Level::debug});
    hub->add(sink);
    return hub;
}

// The second argument: 0 shares 1,000,000 messages among the threads; 1 sends that many from each.
int messagesPerThread(const benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    return state.range(1) == 0 ? kMessages / threads : kMessages;
}

void BM_Brivane(benchmark::State& state) {
    using namespace brivane::logger;
    const int threads = static_cast<int>(state.range(0));
    const int perThread = messagesPerThread(state);
    for (auto _ : state) {
        const fs::path folder = freshFolder();
        resetPeakRss();
        ApplicationNotificationCenter center;
        auto hub = hubWritingTo(folder, center);
        Clock::time_point released;
        const double caller = runProducers(
            threads, perThread,
            [&](int t, int count) {
                for (int i = 0; i < count; ++i) {
                    hub->log(composeLine("message number " + std::to_string(i) + " from " + std::to_string(t),
                                         __FILE__, __func__, __LINE__),
                             Level::info);
                }
            },
            released);
        hub->flush();
        const auto dropped = hub->droppedLineCount();
        hub.reset();
        if (!recordRun(state, "brivane", threads, perThread, folder, caller, released, dropped,
                       countReports(folder))) {
            return;
        }
    }
}

void BM_Spdlog(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const int perThread = messagesPerThread(state);
    for (auto _ : state) {
        const fs::path folder = freshFolder();
        resetPeakRss();
        spdlog::init_thread_pool(8192, 1);
        auto sink = std::make_shared<spdlog::sinks::daily_file_sink_mt>((folder / "peer.log").string(), 0, 0);
        auto logger = std::make_shared<spdlog::async_logger>("peer", sink, spdlog::thread_pool(),
                                                             spdlog::async_overflow_policy::block);
        logger->set_pattern("[%l %Y-%m-%d %H:%M:%S] %v");
        spdlog::register_logger(logger);
        Clock::time_point released;
        const double caller = runProducers(
            threads, perThread,
            [&](int t, int count) {
                for (int i = 0; i < count; ++i) {
                    logger->info("{} - {} - line {}: {}", "logger_bench.cpp", __func__, __LINE__,
                                 "message number " + std::to_string(i) + " from " + std::to_string(t));
                }
            },
            released);
        logger.reset();
        sink.reset();
        spdlog::shutdown(); // drains the pool and closes the file
        if (!recordRun(state, "spdlog", threads, perThread, folder, caller, released)) {
            return;
        }
    }
}

struct FloodResult {
    double seconds = 0;
    double peakRssMiB = 0;
    std::size_t written = 0;
    std::uint64_t dropped = 0;
    double stopMs = 0;
};

std::map<std::string, FloodResult> floods;
constexpr int kFloodThreads = 8;
constexpr auto kFloodTime = std::chrono::seconds(6);

// Runs `produce(thread, stop)` on the flood's threads for kFloodTime; returns the lines they logged.
template <class Produce> std::uint64_t flood(Produce produce) {
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> sent{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kFloodThreads; ++t) {
        workers.emplace_back([&, t] { sent.fetch_add(produce(t, stop)); });
    }
    std::this_thread::sleep_for(kFloodTime);
    stop = true;
    for (auto& worker : workers) {
        worker.join();
    }
    return sent.load();
}

void BM_BrivaneFlood(benchmark::State& state) {
    using namespace brivane::logger;
    for (auto _ : state) {
        const fs::path folder = freshFolder();
        resetPeakRss();
        ApplicationNotificationCenter center;
        auto hub = hubWritingTo(folder, center);
        const auto begin = Clock::now();
        const auto sent = flood([&](int t, const std::atomic<bool>& stop) {
            std::uint64_t count = 0;
            for (; !stop.load(std::memory_order_relaxed); ++count) {
                hub->log(composeLine("message number " + std::to_string(count) + " from " + std::to_string(t),
                                     __FILE__, __func__, __LINE__),
                         Level::info);
            }
            return count;
        });
        const auto stopping = Clock::now();
        hub->shutdown(); // what quitting costs after the flood
        const auto stopped = Clock::now();
        FloodResult result;
        result.seconds = std::chrono::duration<double>(stopping - begin).count();
        result.peakRssMiB = peakRssMiB();
        result.stopMs = std::chrono::duration<double, std::milli>(stopped - stopping).count();
        result.dropped = hub->droppedLineCount();
        hub.reset();
        result.written = countLines(folder);
        fs::remove_all(folder);
        state.SetIterationTime(result.seconds);
        state.counters["sent"] = static_cast<double>(sent);
        floods["brivane"] = result;
    }
}

void BM_SpdlogFlood(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path folder = freshFolder();
        resetPeakRss();
        spdlog::init_thread_pool(8192, 1);
        auto sink = std::make_shared<spdlog::sinks::daily_file_sink_mt>((folder / "peer.log").string(), 0, 0);
        auto logger = std::make_shared<spdlog::async_logger>("peer", sink, spdlog::thread_pool(),
                                                             spdlog::async_overflow_policy::overrun_oldest);
        logger->set_pattern("[%l %Y-%m-%d %H:%M:%S] %v");
        spdlog::register_logger(logger);
        const auto begin = Clock::now();
        const auto sent = flood([&](int t, const std::atomic<bool>& stop) {
            std::uint64_t count = 0;
            for (; !stop.load(std::memory_order_relaxed); ++count) {
                logger->info("{} - {} - line {}: {}", "logger_bench.cpp", __func__, __LINE__,
                             "message number " + std::to_string(count) + " from " + std::to_string(t));
            }
            return count;
        });
        const auto stopping = Clock::now();
        const auto dropped = spdlog::thread_pool()->overrun_counter();
        logger.reset();
        sink.reset();
        spdlog::shutdown();
        const auto stopped = Clock::now();
        FloodResult result;
        result.seconds = std::chrono::duration<double>(stopping - begin).count();
        result.peakRssMiB = peakRssMiB();
        result.stopMs = std::chrono::duration<double, std::milli>(stopped - stopping).count();
        result.dropped = dropped;
        result.written = countLines(folder);
        fs::remove_all(folder);
        state.SetIterationTime(result.seconds);
        state.counters["sent"] = static_cast<double>(sent);
        floods["spdlog"] = result;
    }
}

// Interleave the two peers so machine noise hits both alike.
BENCHMARK(BM_Brivane)->Args({1, 0})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spdlog)->Args({1, 0})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Brivane)->Args({4, 0})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spdlog)->Args({4, 0})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// 8 threads x 1,000,000 lines each.
BENCHMARK(BM_Brivane)->Args({8, 1})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spdlog)->Args({8, 1})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrivaneFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpdlogFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

RunResult median(std::vector<RunResult> runs) {
    RunResult m;
    if (runs.empty()) {
        return m;
    }
    std::sort(runs.begin(), runs.end(),
              [](auto& a, auto& b) { return a.callerNanosPerMessage < b.callerNanosPerMessage; });
    m.callerNanosPerMessage = runs[runs.size() / 2].callerNanosPerMessage;
    std::sort(runs.begin(), runs.end(),
              [](auto& a, auto& b) { return a.messagesPerSecond < b.messagesPerSecond; });
    m.messagesPerSecond = runs[runs.size() / 2].messagesPerSecond;
    std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.peakRssMiB < b.peakRssMiB; });
    m.peakRssMiB = runs[runs.size() / 2].peakRssMiB;
    std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.droppedShare < b.droppedShare; });
    m.droppedShare = runs[runs.size() / 2].droppedShare;
    return m;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-10s %12s %14s %14s %18s %18s %12s %12s %13s %13s %12s\n", "producers", "lines",
                "ours ns/call", "spdlog ns/call", "ours written/s", "spdlog written/s", "cost ratio",
                "tput ratio", "ours peak MiB", "spdlog peak MiB", "ours dropped");
    for (int threads : {1, 4, 8}) {
        const auto ours = median(results["brivane/" + std::to_string(threads)]);
        const auto peer = median(results["spdlog/" + std::to_string(threads)]);
        if (ours.messagesPerSecond == 0 || peer.messagesPerSecond == 0) {
            continue;
        }
        std::printf("%-10d %12d %14.1f %14.1f %18.0f %18.0f %12.2f %12.2f %13.0f %13.0f %11.1f%%\n", threads,
                    threads == 8 ? threads * kMessages : kMessages, ours.callerNanosPerMessage,
                    peer.callerNanosPerMessage, ours.messagesPerSecond, peer.messagesPerSecond,
                    ours.callerNanosPerMessage / peer.callerNanosPerMessage,
                    ours.messagesPerSecond / peer.messagesPerSecond, ours.peakRssMiB, peer.peakRssMiB,
                    100.0 * ours.droppedShare);
    }
    std::printf(
        "cost ratio = our caller cost / spdlog's (goal <= 1.0); tput ratio = our throughput / spdlog's "
        "(goal >= 1.0)\n");
    std::printf("\nflood: %d producers for %lld s\n%-10s %14s %14s %14s %14s\n", kFloodThreads,
                static_cast<long long>(kFloodTime.count()), "peer", "peak RSS MiB", "lines written",
                "lines dropped", "stop ms");
    for (const auto& [peer, result] : floods) {
        std::printf("%-10s %14.0f %14zu %14llu %14.0f\n", peer.c_str(), result.peakRssMiB, result.written,
                    static_cast<unsigned long long>(result.dropped), result.stopMs);
    }
    return 0;
}
