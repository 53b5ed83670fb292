// What the hub keeps while its writer is behind: a bounded backlog, lines past it dropped and
// counted, the count reported once the writer catches up and again at exit.
#include "LoggerTestSupport.h"
#include "brivane/logger/LogManager.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <thread>

using namespace brivane::logger;
using namespace brivane::logger::test_support;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// A sink whose first line waits until the test opens the gate; it counts the lines it is handed and
// keeps only those that are not flood lines (those starting with "flood").
class GateSink final : public Sink {
  public:
    GateSink() { setLevels({Level::error, Level::info}); }

    void log(const std::string& message, Level level) override {
        if (!entered_.exchange(true)) {
            enteredPromise.set_value();
            if (gate.wait_for(kThreadWait) != std::future_status::ready) {
                ADD_FAILURE() << "the test never opened the gate";
            }
        }
        if (pause.count() > 0) {
            std::this_thread::sleep_for(pause);
        }
        if (message.starts_with("flood")) {
            flood.fetch_add(1);
            return;
        }
        std::lock_guard lock(mutex_);
        others.emplace_back(message, level);
    }
    std::vector<std::pair<std::string, Level>> otherMessages() {
        std::lock_guard lock(mutex_);
        return others;
    }
    void waitUntilBlocked() {
        ASSERT_EQ(enteredPromise.get_future().wait_for(kThreadWait), std::future_status::ready)
            << "the sink never got its first line";
    }

    std::promise<void> enteredPromise;
    std::shared_future<void> gate;
    std::atomic<long> flood{0};
    std::chrono::microseconds pause{0};

  private:
    std::atomic<bool> entered_{false};
    std::mutex mutex_;
    std::vector<std::pair<std::string, Level>> others;
};

// The number in "N log lines were dropped" or "N more log lines were dropped", or -1.
long droppedCount(const std::string& message) {
    static const std::regex count("([0-9]+) (more )?log lines were dropped");
    std::smatch match;
    return std::regex_search(message, match, count) ? std::stol(match[1].str()) : -1;
}

class LogBacklogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sink->gate = open.get_future().share();
        hub->add(sink);
        hub->log("first", Level::info);
        sink->waitUntilBlocked();
    }
    void floodWith(long lines, std::size_t length) {
        const std::string text = "flood " + std::string(length, 'x');
        for (long i = 0; i < lines; ++i) {
            hub->log(text, Level::info);
        }
    }

    ApplicationNotificationCenter center;
    std::shared_ptr<LogManager> hub = LogManager::create(center);
    std::shared_ptr<GateSink> sink = std::make_shared<GateSink>();
    std::promise<void> open;
};

} // namespace

TEST_F(LogBacklogTest, AFloodIsHeldWithinABoundAndTheDroppedLinesAreReportedOnceTheWriterCatchesUp) {
    // GIVEN a writer stuck on a line
    const std::size_t before = heapBytesInUse();

    // WHEN 200,000 lines of about 200 bytes (some 40 MiB of text) come in meanwhile
    constexpr long kFlood = 200'000;
    floodWith(kFlood, 200);

    // THEN the hub holds a bounded backlog, not every line
    const std::size_t held = heapBytesInUse() - std::min(before, heapBytesInUse());
    EXPECT_LT(held, 40 * kMiB) << held / kMiB << " MiB held";

    // WHEN the writer catches up
    open.set_value();
    hub->flush();

    // THEN some lines were dropped, and one error record after the written ones says how many and when
    const long written = sink->flood.load();
    EXPECT_LT(written, kFlood);
    EXPECT_GT(written, 0);
    const auto others = sink->otherMessages();
    ASSERT_EQ(others.size(), 2U) << (others.empty() ? "" : others.back().first);
    EXPECT_EQ(others[0].first, "first");
    const auto& [report, level] = others[1];
    EXPECT_EQ(level, Level::error);
    EXPECT_EQ(droppedCount(report), kFlood - written) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex("between [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} and "
                                                     "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}")))
        << report;

    // AND a later line is written with no second report
    hub->log("later", Level::info);
    hub->flush();
    ASSERT_EQ(sink->otherMessages().size(), 3U);
    EXPECT_EQ(sink->otherMessages()[2].first, "later");
}

TEST_F(LogBacklogTest, TheBacklogGivesItsMemoryBackOnceWritten) {
    // GIVEN a writer stuck on a line while 50,000 lines wait (less than the bound)
    const std::size_t before = heapBytesInUse();
    floodWith(50'000, 100);
    ASSERT_GT(heapBytesInUse(), before + 5 * kMiB);

    // WHEN the writer has caught up
    open.set_value();
    hub->flush();

    // THEN every line is written and the queue keeps no capacity for the burst
    EXPECT_EQ(sink->flood.load(), 50'000);
    const std::size_t after = heapBytesInUse();
    EXPECT_LT(after, before + kMiB) << (after - before) / 1024 << " KiB kept";
}

TEST_F(LogBacklogTest, TheDrainAtExitIsBoundedAndWhatItLeavesIsReportedInTheLogAndOnStandardError) {
    // GIVEN a slow writer with 20,000 lines waiting, more than it can write in a few seconds
    sink->pause = std::chrono::microseconds(500);
    floodWith(20'000, 50);
    open.set_value();

    // WHEN the hub shuts down
    ::testing::internal::CaptureStderr();
    hub->shutdown();
    std::string printed = ::testing::internal::GetCapturedStderr();

    // THEN it stops writing early, and the last record and standard error say how many were dropped
    const long written = sink->flood.load();
    EXPECT_LT(written, 20'000);
    auto others = sink->otherMessages();
    ASSERT_EQ(others.size(), 2U);
    EXPECT_EQ(others[1].second, Level::error);
    EXPECT_EQ(droppedCount(others[1].first), 20'000 - written) << others[1].first;
    EXPECT_EQ(droppedCount(printed), 20'000 - written) << printed;

    // WHEN three more lines come after that report and the process reaches its very end
    for (int i = 0; i < 3; ++i) {
        hub->log("too late", Level::info);
    }
    ::testing::internal::CaptureStderr();
    hub->shutdown();
    printed = ::testing::internal::GetCapturedStderr();

    // THEN they are reported too, in the log and on standard error
    others = sink->otherMessages();
    ASSERT_EQ(others.size(), 3U);
    EXPECT_NE(others[2].first.find("3 more log lines were dropped"), std::string::npos) << others[2].first;
    EXPECT_NE(printed.find("3 more log lines were dropped"), std::string::npos) << printed;

    // AND with nothing new there is nothing more to say
    ::testing::internal::CaptureStderr();
    hub->shutdown();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(sink->otherMessages().size(), 3U);
}

namespace {

// A sink that holds every line until the test opens its gate, and counts the flood lines it got.
template <int Tag> class HeldSink final : public Sink {
  public:
    explicit HeldSink(std::vector<Level> levels) { setLevels(levels); }

    void log(const std::string& message, Level level) override {
        if (gate.wait_for(kThreadWait) != std::future_status::ready) {
            ADD_FAILURE() << "the test never opened the gate";
        }
        if (message.starts_with("flood")) {
            flood.fetch_add(1);
            return;
        }
        std::lock_guard lock(mutex_);
        others.emplace_back(message, level);
    }
    std::vector<std::string> dropReports() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> reports;
        for (const auto& [message, level] : others) {
            if (droppedCount(message) >= 0) {
                EXPECT_EQ(level, Level::error);
                reports.push_back(message);
            }
        }
        return reports;
    }

    std::shared_future<void> gate;
    std::atomic<long> flood{0};

  private:
    std::mutex mutex_;
    std::vector<std::pair<std::string, Level>> others;
};

} // namespace

TEST(LogBacklog, OneFloodGivesEachSinkOneReportOfTheLinesItLostInEveryMode) {
    for (const auto mode : {LoggingConcurrencyMode::asyncSerial, LoggingConcurrencyMode::syncConcurrent}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // GIVEN two held sinks, one taking every level of the flood and one only its warnings
        ApplicationNotificationCenter center;
        auto hub = LogManager::create(center);
        hub->setLoggingConcurrencyMode(mode);
        std::promise<void> open;
        auto every =
            std::make_shared<HeldSink<1>>(std::vector<Level>{Level::info, Level::warn, Level::error});
        auto warnings = std::make_shared<HeldSink<2>>(std::vector<Level>{Level::warn, Level::error});
        every->gate = warnings->gate = open.get_future().share();
        hub->add(every);
        hub->add(warnings);

        // WHEN a flood of lines, one in four a warning, comes in far faster than they are written
        constexpr long kFlood = 80'000;
        const std::string text = "flood " + std::string(200, 'x');
        long warned = 0;
        for (long i = 0; i < kFlood; ++i) {
            const bool warning = i % 4 == 0;
            warned += warning ? 1 : 0;
            hub->log(text, warning ? Level::warn : Level::info);
        }
        // AND the sinks catch up
        open.set_value();
        hub->flush();

        // THEN each sink got one report, with the number of the lines it lost
        const auto everyReports = every->dropReports();
        const auto warningReports = warnings->dropReports();
        ASSERT_EQ(everyReports.size(), 1U);
        ASSERT_EQ(warningReports.size(), 1U);
        EXPECT_LT(every->flood.load(), kFlood);
        EXPECT_LT(warnings->flood.load(), warned);
        EXPECT_EQ(droppedCount(everyReports[0]), kFlood - every->flood.load()) << everyReports[0];
        EXPECT_EQ(droppedCount(warningReports[0]), warned - warnings->flood.load()) << warningReports[0];
        EXPECT_GT(hub->droppedLineCount(), 0U);
    }
}
