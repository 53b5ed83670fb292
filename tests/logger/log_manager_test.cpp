#include "LoggerTestSupport.h"
#include "brivane/logger/LogManager.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "brivane/logger/sinks/FileSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

using namespace brivane::logger;
using namespace brivane::logger::test_support;

namespace {

const std::string kRefusal =
    "LogManager does not support having multiple logger of the same type, such as two "
    "instances of FileLogger.";

class LogManagerTest : public ::testing::Test {
  protected:
    ApplicationNotificationCenter center;
    std::shared_ptr<LogManager> hub = LogManager::create(center);
};

} // namespace

namespace {

constexpr LoggingConcurrencyMode kAllModes[] = {LoggingConcurrencyMode::asyncSerial,
                                                LoggingConcurrencyMode::syncSerial,
                                                LoggingConcurrencyMode::syncConcurrent};

const char* modeName(LoggingConcurrencyMode mode) {
    switch (mode) {
    case LoggingConcurrencyMode::asyncSerial:
        return "asyncSerial";
    case LoggingConcurrencyMode::syncSerial:
        return "syncSerial";
    case LoggingConcurrencyMode::syncConcurrent:
        return "syncConcurrent";
    }
    return "?";
}

// Runs `work` on a thread of its own and waits for it; a hub stuck for good is left behind (with
// the thread) rather than hanging the test.
template <class Work> bool finishes(const std::shared_ptr<LogManager>& hub, Work work) {
    auto done = std::async(std::launch::async, std::move(work));
    if (done.wait_for(kThreadWait) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Never destroyed: destroying the future would wait for the stuck thread.
    static auto* stuck = new std::vector<std::pair<std::shared_ptr<LogManager>, std::future<void>>>();
    stuck->emplace_back(hub, std::move(done));
    return false;
}

} // namespace

TEST_F(LogManagerTest, SecondSinkOfOneTypeIsRefusedAndTheRefusalLoggedInEveryMode) {
    for (const auto mode : kAllModes) {
        SCOPED_TRACE(modeName(mode));
        // GIVEN a hub in this mode with a registered sink that accepts errors
        auto local = LogManager::create(center);
        local->setLoggingConcurrencyMode(mode);
        auto first = std::make_shared<RecordingSink<1>>();
        first->setLevels({Level::error, Level::info});
        ASSERT_TRUE(local->add(first));
        // WHEN a second sink of the same type is added, and a line logged after it
        auto second = std::make_shared<RecordingSink<1>>();
        bool added = true;
        ASSERT_TRUE(finishes(local, [&] {
            added = local->add(second);
            local->log("after", Level::info);
            local->flush();
        })) << "the refusal deadlocked the hub";
        // THEN one sink stays, the newcomer is never configured, and the refusal and the later line
        // reach the first
        EXPECT_FALSE(added);
        EXPECT_EQ(local->sinks().size(), 1U);
        EXPECT_EQ(first->configured, 1);
        EXPECT_EQ(second->configured, 0);
        const auto messages = first->messages();
        ASSERT_EQ(messages.size(), 2U);
        EXPECT_EQ(messages[0].second, Level::error);
        EXPECT_TRUE(messages[0].first.starts_with("LogManager.cpp - add(_:) - line 78: "))
            << messages[0].first;
        EXPECT_TRUE(messages[0].first.ends_with(kRefusal));
        EXPECT_EQ(messages[1].first, "after");
    }
}

namespace {

// A sink whose set-up takes a moment, so that two threads adding one type overlap in it.
class SlowToConfigureSink final : public Sink {
  public:
    explicit SlowToConfigureSink(std::atomic<int>& configured) : configured_(configured) {}
    void configure() override {
        configured_.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void log(const std::string&, Level) override {}

  private:
    std::atomic<int>& configured_;
};

} // namespace

TEST_F(LogManagerTest, OfSinksOfOneTypeAddedAtOnceOneIsRegisteredAndOnlyItIsConfigured) {
    for (const auto mode : kAllModes) {
        SCOPED_TRACE(modeName(mode));
        for (int round = 0; round < 20; ++round) {
            // GIVEN a hub in this mode and four threads that each add a sink of one type at once
            auto local = LogManager::create(center);
            local->setLoggingConcurrencyMode(mode);
            std::atomic<int> configured{0};
            std::atomic<int> registered{0};
            ASSERT_TRUE(finishes(local, [&] {
                std::vector<std::thread> adders;
                for (int t = 0; t < 4; ++t) {
                    adders.emplace_back([&] {
                        if (local->add(std::make_shared<SlowToConfigureSink>(configured))) {
                            registered.fetch_add(1);
                        }
                    });
                }
                for (auto& adder : adders) {
                    adder.join();
                }
            })) << "adding at once deadlocked the hub";
            // THEN exactly one is registered, and no refused sink was ever configured
            ASSERT_EQ(registered.load(), 1);
            ASSERT_EQ(configured.load(), 1);
            ASSERT_EQ(local->sinks().size(), 1U);
        }
    }
}

namespace {

// A sink that logs once more through the hub from inside its own `log`, as a sink reporting its
// own trouble would.
class ReentrantSink final : public Sink {
  public:
    explicit ReentrantSink(LogManager& hub) : hub_(hub) { setLevels({Level::info, Level::error}); }
    void log(const std::string& message, Level) override {
        std::lock_guard lock(mutex_);
        received_.push_back(message);
        if (message == "outer") {
            hub_.log("inner", Level::error);
        }
    }
    std::vector<std::string> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    LogManager& hub_;
    std::recursive_mutex mutex_;
    std::vector<std::string> received_;
};

} // namespace

TEST_F(LogManagerTest, ASinkMayLogFromItsOwnLogInEveryMode) {
    for (const auto mode : kAllModes) {
        SCOPED_TRACE(modeName(mode));
        auto local = LogManager::create(center);
        local->setLoggingConcurrencyMode(mode);
        auto sink = std::make_shared<ReentrantSink>(*local);
        local->add(sink);
        ASSERT_TRUE(finishes(local, [&] {
            local->log("outer", Level::info);
            local->flush();
        })) << "a sink logging from its own log deadlocked the hub";
        EXPECT_EQ(sink->received(), (std::vector<std::string>{"outer", "inner"}));
    }
}

TEST_F(LogManagerTest, SinksReceiveInRegistrationOrderInBothSerialModes) {
    std::vector<int> order;
    std::mutex orderMutex;
    auto a = std::make_shared<RecordingSink<1>>();
    auto b = std::make_shared<RecordingSink<2>>();
    for (auto* sink : std::vector<Sink*>{a.get(), b.get()}) {
        sink->setLevels({Level::info});
    }
    a->order = b->order = &order;
    a->orderMutex = b->orderMutex = &orderMutex;
    hub->add(b);
    hub->add(a);
    for (auto mode : {LoggingConcurrencyMode::asyncSerial, LoggingConcurrencyMode::syncSerial}) {
        order.clear();
        hub->setLoggingConcurrencyMode(mode);
        hub->log("m", Level::info);
        hub->flush();
        EXPECT_EQ(order, (std::vector<int>{2, 1}));
    }
}

TEST_F(LogManagerTest, LevelFilteringByPlainSets) {
    // GIVEN two sinks with the program's levels
    auto file = std::make_shared<RecordingSink<1>>();
    auto console = std::make_shared<RecordingSink<2>>();
    file->setLevels({Level::error, Level::info, Level::debug});
    console->setLevels({Level::error, Level::info, Level::debug});
    hub->add(file);
    hub->add(console);
    // WHEN every level is logged
    for (Level level : kAllLevels) {
        hub->log(std::string(levelText(level)), level);
    }
    hub->flush();
    // THEN warn, verbose, system and process reach neither
    for (auto messages : {file->messages(), console->messages()}) {
        ASSERT_EQ(messages.size(), 3U);
        EXPECT_EQ(messages[0].first, "ERROR");
        EXPECT_EQ(messages[1].first, "INFO");
        EXPECT_EQ(messages[2].first, "DEBUG");
    }
}

TEST_F(LogManagerTest, NothingHappensWithoutSinksInEveryMode) {
    for (auto mode : {LoggingConcurrencyMode::asyncSerial, LoggingConcurrencyMode::syncSerial,
                      LoggingConcurrencyMode::syncConcurrent}) {
        hub->setLoggingConcurrencyMode(mode);
        hub->log("dropped", Level::info);
    }
    hub->flush();
    // THEN nothing was kept for a sink added later: it sees only what comes after it
    auto late = std::make_shared<RecordingSink<1>>();
    hub->setLoggingConcurrencyMode(LoggingConcurrencyMode::asyncSerial);
    hub->add(late);
    hub->log("kept", Level::info);
    hub->flush();
    ASSERT_EQ(late->messages().size(), 1U);
    EXPECT_EQ(late->messages()[0].first, "kept");
}

TEST_F(LogManagerTest, GetAndRemoveByType) {
    auto a = std::make_shared<RecordingSink<1>>();
    auto b = std::make_shared<RecordingSink<2>>();
    auto c = std::make_shared<RecordingSink<3>>();
    hub->add(a);
    hub->add(b);
    hub->add(c);
    EXPECT_EQ(hub->sink<RecordingSink<2>>(), b);
    EXPECT_EQ(hub->sink<FileSink>(), nullptr);
    hub->removeSink<FileSink>();
    EXPECT_EQ(hub->sinks().size(), 3U);
    hub->removeSink<RecordingSink<2>>();
    EXPECT_EQ(hub->sinks(), (LogManager::SinkList{a, c}));
    hub->removeAllSinks();
    hub->log("after removal", Level::info);
    hub->flush();
    EXPECT_TRUE(a->messages().empty());
    EXPECT_TRUE(c->messages().empty());
}

TEST_F(LogManagerTest, SynchronousModesHaveWrittenOnReturn) {
    auto sink = std::make_shared<RecordingSink<1>>();
    hub->add(sink);
    hub->setLoggingConcurrencyMode(LoggingConcurrencyMode::syncSerial);
    hub->log("serial", Level::info);
    EXPECT_EQ(sink->messages().size(), 1U);
    hub->setLoggingConcurrencyMode(LoggingConcurrencyMode::syncConcurrent);
    for (int i = 0; i < 50; ++i) {
        hub->log("concurrent", Level::info);
    }
    hub->flush();
    EXPECT_EQ(sink->messages().size(), 51U);
}

TEST_F(LogManagerTest, AMessageWithLineFeedsIsPassedWhole) {
    auto sink = std::make_shared<RecordingSink<1>>();
    hub->add(sink);
    hub->log("one\ntwo\n", Level::info);
    hub->flush();
    ASSERT_EQ(sink->messages().size(), 1U);
    EXPECT_EQ(sink->messages()[0].first, "one\ntwo\n");
}

TEST_F(LogManagerTest, ManyProducersLoseAndReorderNothingPerThread) {
    // GIVEN a sink and eight threads logging numbered messages
    auto sink = std::make_shared<RecordingSink<1>>();
    hub->add(sink);
    constexpr int kThreads = 8;
    constexpr int kPerThread = 5000;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                hub->log(std::to_string(t) + ":" + std::to_string(i), Level::info);
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    hub->flush();
    // THEN every message arrived, and each thread's in its order
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), static_cast<size_t>(kThreads * kPerThread));
    std::map<int, int> next;
    for (const auto& [text, level] : messages) {
        const auto colon = text.find(':');
        const int thread = std::stoi(text.substr(0, colon));
        const int index = std::stoi(text.substr(colon + 1));
        ASSERT_EQ(index, next[thread]) << "thread " << thread;
        ++next[thread];
    }
}

TEST_F(LogManagerTest, RegistrationIsSafeWhileTheQueueDispatches) {
    std::atomic<bool> done{false};
    std::thread producer([&] {
        while (!done) {
            hub->log("busy", Level::info);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        hub->add(std::make_shared<RecordingSink<1>>());
        hub->add(std::make_shared<RecordingSink<2>>());
        hub->removeSink<RecordingSink<1>>();
        if (i % 3 == 0) {
            hub->removeAllSinks();
        }
    }
    done = true;
    producer.join();
    hub->flush();
    EXPECT_LE(hub->sinks().size(), 1U);
}

namespace {

// A sink that buffers: it reports the first flush that follows a written line. Its writing waits
// until the test lets it go.
class BufferingSink final : public Sink {
  public:
    void log(const std::string&, Level) override {
        if (mayWrite.wait_for(kThreadWait) != std::future_status::ready) {
            ADD_FAILURE() << "the test never let the sink write";
        }
        std::lock_guard lock(mutex_);
        ++unflushed_;
    }
    void flush() override {
        std::lock_guard lock(mutex_);
        if (unflushed_ > 0 && !reported_) {
            reported_ = true;
            flushedAfterWriting.set_value();
        }
        unflushed_ = 0;
    }
    std::shared_future<void> mayWrite;
    std::promise<void> flushedAfterWriting;

  private:
    std::mutex mutex_;
    int unflushed_ = 0;
    bool reported_ = false;
};

// A sink that takes no messages and reports its first flush.
class FlushWatchingSink final : public Sink {
  public:
    void flush() override {
        if (!reported_.exchange(true)) {
            flushed.set_value();
        }
    }
    void log(const std::string&, Level) override {}
    std::promise<void> flushed;

  private:
    std::atomic<bool> reported_{false};
};

} // namespace

TEST_F(LogManagerTest, ConcurrentWritesAreFlushedWhenThePoolRunsDry) {
    // GIVEN a buffering sink in the concurrent mode, whose write is held back
    std::promise<void> letWrite;
    auto sink = std::make_shared<BufferingSink>();
    sink->mayWrite = letWrite.get_future().share();
    auto flushed = sink->flushedAfterWriting.get_future();
    auto watcher = std::make_shared<FlushWatchingSink>();
    watcher->setLevels({});
    auto serialRanDry = watcher->flushed.get_future();
    hub->add(sink);
    hub->add(watcher);
    hub->setLoggingConcurrencyMode(LoggingConcurrencyMode::syncConcurrent);
    // WHEN one line is logged, and it is written only after the serial queue has run dry
    hub->log("alone", Level::info);
    ASSERT_EQ(serialRanDry.wait_for(kThreadWait), std::future_status::ready)
        << "the serial queue never ran dry";
    letWrite.set_value();
    // THEN the sink still flushes it, without a later message or an explicit flush
    EXPECT_EQ(flushed.wait_for(kThreadWait), std::future_status::ready)
        << "the written line was never flushed";
}

TEST(LogManagerLifetime, DestroyingTheHubWritesEverythingQueued) {
    ApplicationNotificationCenter center;
    auto sink = std::make_shared<RecordingSink<1>>();
    {
        auto hub = LogManager::create(center);
        hub->add(sink);
        for (int i = 0; i < 10000; ++i) {
            hub->log("line", Level::info);
        }
    }
    EXPECT_EQ(sink->messages().size(), 10000U);
}

TEST_F(LogManagerTest, DeleteAllFileLogsRunsBehindEarlierMessages) {
    useUtc();
    TemporaryDirectory documents;
    auto clock = std::make_shared<FakeClock>(exampleMoment());
    auto manager = std::make_shared<FileLoggerManager>(
        FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), documents.path(), clock});
    // GIVEN a log file left by an earlier run, and no file sink registered
    std::filesystem::create_directories(documents.path() / "logs");
    const auto earlier = documents.path() / "logs" / "0.log";
    std::ofstream(earlier) << "[INFO 2024-01-01 00:00:00] earlier\n";
    // WHEN all file logs are deleted THEN nothing is, since no file sink owns the folder
    hub->deleteAllFileLogs();
    hub->flush();
    EXPECT_TRUE(std::filesystem::exists(earlier));
    std::filesystem::remove(earlier);
    // GIVEN a file sink that has written a line, WHEN the logs are deleted between two lines
    // THEN only the later line is left
    auto file = std::make_shared<FileSink>(manager);
    hub->add(file);
    hub->log("before", Level::info);
    hub->deleteAllFileLogs();
    hub->log("after", Level::info);
    hub->flush();
    const auto records = file->logFileRecords();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].body, "after\n");
}

namespace {

// A sink whose set-up reads the sink list and logs through the hub, as a sink may do.
class HubTouchingSink final : public Sink {
  public:
    explicit HubTouchingSink(LogManager& hub) : hub_(hub) {}
    void configure() override {
        seenAtConfigure = hub_.sinks().size();
        hub_.log("configured", Level::info);
    }
    void log(const std::string&, Level) override {}
    std::size_t seenAtConfigure = 99;

  private:
    LogManager& hub_;
};

} // namespace

TEST_F(LogManagerTest, ConfigureMayReadTheSinksAndLogInEveryMode) {
    for (auto mode : {LoggingConcurrencyMode::syncSerial, LoggingConcurrencyMode::syncConcurrent,
                      LoggingConcurrencyMode::asyncSerial}) {
        // GIVEN a hub with one recording sink, in this mode
        auto local = LogManager::create(center);
        local->setLoggingConcurrencyMode(mode);
        auto recorder = std::make_shared<RecordingSink<1>>();
        local->add(recorder);
        // WHEN a sink whose configure() touches the hub is added
        auto sink = std::make_shared<HubTouchingSink>(*local);
        auto added = std::async(std::launch::async, [&] { return local->add(sink); });
        if (added.wait_for(kThreadWait) != std::future_status::ready) {
            // The hub is stuck for good: leave it, and the thread, behind rather than hang the test.
            static std::vector<std::pair<std::shared_ptr<LogManager>, std::future<bool>>> stuck;
            stuck.emplace_back(local, std::move(added));
            FAIL() << "add() deadlocked in a configure() that touches the hub";
        }
        // THEN it is registered, saw the list as it was, and its line reached the earlier sink
        EXPECT_TRUE(added.get());
        EXPECT_EQ(sink->seenAtConfigure, 1U);
        local->flush();
        ASSERT_EQ(recorder->messages().size(), 1U);
        EXPECT_EQ(recorder->messages()[0].first, "configured");
    }
}
