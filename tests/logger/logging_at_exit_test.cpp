#include "LoggerTestSupport.h"
#include "brivane/logger/Log.h"
#include "brivane/logger/LogManager.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "brivane/logger/sinks/FileSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace brivane::logger;
using namespace brivane::logger::test_support;

namespace {

// Counts lines without keeping them, so a flood costs no memory.
class CountingSink final : public Sink {
  public:
    void log(const std::string&, Level) override { count.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<long> count{0};
};

struct ExitRace {
    const char* name;
    int producers;
    std::chrono::microseconds pause;
};

class LoggingAtExit : public ::testing::TestWithParam<ExitRace> {};

// Runs in the child: producers log through the global call while main returns.
[[noreturn]] void exitWhileProducersLog(const ExitRace& race) {
    ::alarm(30); // a process that never exits dies here instead, and the test fails
    auto sink = std::make_shared<CountingSink>();
    LogManager::shared().add(sink);
    for (int p = 0; p < race.producers; ++p) {
        std::thread([pause = race.pause] {
            for (long i = 0;; ++i) {
                log("line " + std::to_string(i), Level::info);
                if (pause.count() > 0) {
                    std::this_thread::sleep_for(pause);
                }
            }
        }).detach();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::exit(0);
}

} // namespace

TEST_P(LoggingAtExit, TheProcessEndsCleanlyWhileProducersAreStillLogging) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // GIVEN producers that never stop, WHEN the process exits, THEN it ends at once with status 0
    EXPECT_EXIT(exitWhileProducersLog(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Producers, LoggingAtExit,
                         ::testing::Values(ExitRace{"OneEvery200us", 1, std::chrono::microseconds(200)},
                                           ExitRace{"FourWithoutPause", 4, std::chrono::microseconds(0)},
                                           ExitRace{"EightWithoutPause", 8, std::chrono::microseconds(0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogManagerShutdown, LinesAfterShutdownAreDroppedCountedAndReportedOnce) {
    // GIVEN a hub whose sink is busy with an accepted line
    ApplicationNotificationCenter center;
    auto hub = LogManager::create(center);
    auto sink = std::make_shared<RecordingSink<1>>();
    hub->add(sink);
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    struct BlockingSink final : Sink {
        std::promise<void>* entered;
        std::shared_future<void> release;
        bool first = true;
        void log(const std::string&, Level) override {
            if (std::exchange(first, false)) {
                entered->set_value();
                release.wait();
            }
        }
    };
    auto blocker = std::make_shared<BlockingSink>();
    blocker->entered = &entered;
    blocker->release = releaseFuture;
    hub->add(blocker);
    hub->log("accepted one", Level::info);
    hub->log("accepted two", Level::info);
    ASSERT_EQ(entered.get_future().wait_for(kThreadWait), std::future_status::ready);

    // WHEN the hub shuts down while that line is still being written, and three more lines arrive
    ::testing::internal::CaptureStderr();
    auto shutdown = std::async(std::launch::async, [&] { hub->shutdown(); });
    const auto deadline = std::chrono::steady_clock::now() + kThreadWait;
    while (hub->isAccepting() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(hub->isAccepting());
    for (int i = 0; i < 3; ++i) {
        hub->log("too late", Level::info);
    }
    release.set_value();
    ASSERT_EQ(shutdown.wait_for(kThreadWait), std::future_status::ready);
    const std::string reported = ::testing::internal::GetCapturedStderr();

    // THEN what was accepted before is written, the rest dropped and reported once
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages[1].first, "accepted two");
    EXPECT_EQ(hub->droppedLineCount(), 3U);
    EXPECT_NE(reported.find("3 log lines"), std::string::npos) << reported;
    EXPECT_EQ(reported.find("log lines"), reported.rfind("log lines")) << reported;

    // AND a later call, in any mode, is a harmless no-op
    for (auto mode : {LoggingConcurrencyMode::syncSerial, LoggingConcurrencyMode::syncConcurrent,
                      LoggingConcurrencyMode::asyncSerial}) {
        hub->setLoggingConcurrencyMode(mode);
        hub->log("after", Level::info);
    }
    hub->flush();
    EXPECT_EQ(sink->messages().size(), 2U);
}

namespace {

// Logs five lines from its destructor, which runs after the hub has shut down at exit.
struct LateLogger {
    ~LateLogger() {
        for (int i = 0; i < 5; ++i) {
            log("from a late destructor", Level::info);
        }
    }
};

const char* kExitFolderVariable = "BRIVANE_TEST_EXIT_LOG_FOLDER";

// Runs in the child: a file sink, eight producers that never stop, and a destructor that logs late.
[[noreturn]] void floodUntilExit(const std::filesystem::path& documents) {
    ::alarm(30);
    static LateLogger late; // made before the hub, so it is destroyed after the hub shuts down
    auto manager = std::make_shared<FileLoggerManager>(
        FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), documents, LogClock::system()});
    auto sink = std::make_shared<FileSink>(manager);
    sink->setLevels({Level::error, Level::info});
    LogManager::shared().add(sink);
    for (int p = 0; p < 8; ++p) {
        std::thread([] {
            for (long i = 0;; ++i) {
                log("line " + std::to_string(i), Level::info);
            }
        }).detach();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::exit(0);
}

} // namespace

TEST(LoggingAtExit, TheLastRecordOfTheFileAndStandardErrorCountEveryLineDroppedAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // GIVEN a folder both this process and the child see (the child runs this test again)
    if (std::getenv(kExitFolderVariable) == nullptr) {
        std::string pattern = (std::filesystem::temp_directory_path() / "brivane-exit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        ::setenv(kExitFolderVariable, pattern.c_str(), 1);
    }
    const std::filesystem::path documents = std::getenv(kExitFolderVariable);

    // WHEN a process exits while producers flood its log and a destructor logs after the hub stopped
    // THEN it exits at once, and standard error reports the lines dropped at exit and those after
    EXPECT_EXIT(floodUntilExit(documents), ::testing::ExitedWithCode(0),
                "Logging stopped at exit: [0-9]+ log lines were dropped"
                "(.|\n)*Logging stopped at exit: [0-9]+ more log lines were dropped");

    // AND the log file ends in the same two records
    std::ifstream in(documents / "logs" / "0.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    ::unsetenv(kExitFolderVariable);
    std::filesystem::remove_all(documents);
    const std::string tail = log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    EXPECT_TRUE(
        std::regex_search(tail, std::regex("Logging stopped at exit: [0-9]+ log lines were dropped\\.\\n"
                                           "\\[Selvo-Logger\\] \\[ERROR [0-9: -]+\\] [^\\n]*Logging "
                                           "stopped at exit: [0-9]+ more log lines were dropped\\.\\n$")))
        << tail;
}
