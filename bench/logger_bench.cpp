// Caller cost and end-to-end throughput of the logging hub with its file sink, side by side with
// spdlog's async logger over a daily file sink (block policy, so neither side may lose a line).
//
// Each run sends 1,000,000 messages shaped like the program's own ("file - function - line N: text")
// from 1 or 4 producer threads, and 1,000,000 from each of 8 threads (a busy program has more than
// four threads logging). Caller cost: each producer's loop time divided by its message count.
// Throughput: messages from releasing the producers until the last line is on disk (the hub's drain,
// spdlog's shutdown). The files are counted afterwards; a missing line fails the run. Peak RSS: the
// process's high-water mark during the run (reset before it through /proc/self/clear_refs).
#include "brivane/logger/Log.h"
#include "brivane/logger/LogManager.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "brivane/logger/sinks/FileSink.h"

#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/spdlog.h>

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
               const fs::path& folder, double caller, Clock::time_point released) {
    const double seconds = std::chrono::duration<double>(Clock::now() - released).count();
    const double rss = peakRssMiB();
    state.SetIterationTime(seconds);
    state.counters["peakRssMiB"] = rss; // the last run's, also shown when a peer runs alone
    const auto lines = countLines(folder);
    fs::remove_all(folder);
    const auto sent = static_cast<std::size_t>(perThread) * static_cast<std::size_t>(threads);
    if (lines != sent) {
        state.SkipWithError("lines are missing");
        return false;
    }
    results[peer + "/" + std::to_string(threads)].push_back(
        {caller, static_cast<double>(sent) / seconds, rss});
    return true;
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
        auto hub = LogManager::create(center);
        auto manager = std::make_shared<FileLoggerManager>(
            FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), folder, LogClock::system()});
        auto sink = std::make_shared<FileSink>(manager);
        sink->setLevels({Level::error, Level::info, Level::debug});
        hub->add(sink);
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
        if (!recordRun(state, "brivane", threads, perThread, folder, caller, released)) {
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

// Interleave the two peers so machine noise hits both alike.
BENCHMARK(BM_Brivane)->Args({1, 0})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spdlog)->Args({1, 0})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Brivane)->Args({4, 0})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spdlog)->Args({4, 0})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// 8 threads x 1,000,000 lines each.
BENCHMARK(BM_Brivane)->Args({8, 1})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spdlog)->Args({8, 1})->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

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
    return m;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-10s %12s %14s %14s %18s %18s %12s %12s %13s %13s\n", "producers", "lines",
                "ours ns/call", "spdlog ns/call", "ours msg/s", "spdlog msg/s", "cost ratio", "tput ratio",
                "ours peak MiB", "spdlog peak MiB");
    for (int threads : {1, 4, 8}) {
        const auto ours = median(results["brivane/" + std::to_string(threads)]);
        const auto peer = median(results["spdlog/" + std::to_string(threads)]);
        if (ours.messagesPerSecond == 0 || peer.messagesPerSecond == 0) {
            continue;
        }
        std::printf("%-10d %12d %14.1f %14.1f %18.0f %18.0f %12.2f %12.2f %13.0f %13.0f\n", threads,
                    threads == 8 ? threads * kMessages : kMessages, ours.callerNanosPerMessage,
                    peer.callerNanosPerMessage, ours.messagesPerSecond, peer.messagesPerSecond,
                    ours.callerNanosPerMessage / peer.callerNanosPerMessage,
                    ours.messagesPerSecond / peer.messagesPerSecond, ours.peakRssMiB, peer.peakRssMiB);
    }
    std::printf(
        "cost ratio = our caller cost / spdlog's (goal <= 1.0); tput ratio = our throughput / spdlog's "
        "(goal >= 1.0)\n");
    return 0;
}
