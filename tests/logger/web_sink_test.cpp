#include "FakeScheduler.h"
#include "LoggerTestSupport.h"
#include "brivane/logger/LogEntry.h"
#include "brivane/logger/LogManager.h"
#include "brivane/logger/sinks/WebSink.h"
#include "detail/TimerThreadScheduler.h"
#include "detail/Uuid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <stdexcept>

using namespace brivane::logger;
using namespace brivane::logger::detail;
using namespace brivane::logger::test_support;
using namespace std::chrono_literals;

namespace {

const std::string kSession = "0f8e2c3a-1b4d-4e5f-9a6b-7c8d9e0f1a2b";
const std::string kSessionText = "0F8E2C3A-1B4D-4E5F-9A6B-7C8D9E0F1A2B";
const std::string kFailurePrefix = "[WebLogger] Failing to send logs to a server with error: ";
const std::string kNilLine = "WebLogger is nil while trying to reach it within a closure!";

// Whatever the sink prints, kept in memory.
class MemoryOutput {
  public:
    MemoryOutput() : file_(open_memstream(&data_, &size_)) {}
    ~MemoryOutput() {
        std::fclose(file_);
        std::free(data_);
    }
    std::FILE* file() const { return file_; }
    std::string text() {
        std::fflush(file_);
        return std::string(data_, size_);
    }

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

// A sending function that records every batch and keeps its completion for the test to call.
struct RecordingPerformer {
    std::vector<std::vector<LogEntry>> batches;
    std::vector<WebSink::SendCompletion> completions;
    std::optional<std::string> failWith;

    WebSink::RequestPerformer function() {
        return [this](const std::vector<LogEntry>& batch, WebSink::SendCompletion done) {
            batches.push_back(batch);
            if (failWith) {
                done(failWith);
            } else {
                completions.push_back(std::move(done));
            }
        };
    }
    std::vector<std::string> messages(std::size_t batch) const {
        std::vector<std::string> out;
        for (const auto& entry : batches.at(batch)) {
            out.push_back(entry.message);
        }
        return out;
    }
};

class WebSinkTest : public ::testing::Test {
  protected:
    std::unique_ptr<WebSink> makeSink() {
        return std::make_unique<WebSink>(kSession, BatchConfiguration{5, 4s, scheduler}, performer.function(),
                                         clock, output.file());
    }

    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(exampleMoment());
    RecordingPerformer performer;
    MemoryOutput output;
};

} // namespace

TEST(LogEntry, SeverityOfEveryLevel) {
    const std::vector<std::pair<Level, std::string>> table{
        {Level::error, "ERROR"},  {Level::warn, "WARNING"},    {Level::info, "INFO"},
        {Level::debug, "DEBUG"},  {Level::verbose, "VERBOSE"}, {Level::system, "INFO"},
        {Level::process, "INFO"},
    };
    for (const auto& [level, severity] : table) {
        EXPECT_EQ(LogEntry::severity(level), severity) << levelText(level);
    }
}

TEST(LogEntry, EncodesItsFourKeysInOrder) {
    // GIVEN an entry whose message needs JSON escaping
    const LogEntry entry{Level::warn, 1704164645123.5, "disk \"full\"\n100%", kSessionText};
    // WHEN it is encoded alone and in a batch
    const std::string object = entry.encoded();
    const std::string batch = LogEntry::encode({entry, LogEntry{Level::process, 1.0, "", kSessionText}});
    // THEN the keys come in their fixed order, the session id in upper case under "sessionName"
    EXPECT_EQ(object, R"({"severity":"WARNING","timestamp":1704164645123.5,"message":"disk \"full\"\n100%",)"
                      R"("sessionName":")" +
                          kSessionText + R"("})");
    EXPECT_EQ(batch, "[" + object + R"(,{"severity":"INFO","timestamp":1.0,"message":"","sessionName":")" +
                         kSessionText + R"("}])");
    EXPECT_EQ(LogEntry::encode({}), "[]");
}

TEST(LogEntry, BytesThatAreNotUtf8DoNotFailTheBatch) {
    const LogEntry entry{Level::info, 0, std::string("caf\xE9 ok"), kSessionText};
    EXPECT_NE(entry.encoded().find("caf\xEF\xBF\xBD ok"), std::string::npos) << entry.encoded();
}

TEST(Uuid, TextIsUpperCaseInFiveGroups) {
    EXPECT_EQ(Uuid::fromText(kSession)->text(), kSessionText);
    EXPECT_EQ(Uuid::fromText(kSessionText), Uuid::fromText(kSession));
    EXPECT_EQ(Uuid().text(), "00000000-0000-0000-0000-000000000000");
    for (const char* bad :
         {"", "0f8e2c3a1b4d4e5f9a6b7c8d9e0f1a2b", "0f8e2c3a-1b4d-4e5f-9a6b-7c8d9e0f1a2g",
          "0f8e2c3a-1b4d-4e5f-9a6b_7c8d9e0f1a2b", "0f8e2c3a-1b4d-4e5f-9a6b-7c8d9e0f1a2b0"}) {
        EXPECT_EQ(Uuid::fromText(bad), std::nullopt) << bad;
    }
}

TEST(Uuid, RandomIdsAreVersionFourAndDiffer) {
    const Uuid a = Uuid::random();
    const Uuid b = Uuid::random();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.text()[14], '4');
    EXPECT_NE(std::string("89AB").find(a.text()[19]), std::string::npos) << a.text();
}

TEST(WebSinkSession, TheSessionIdMustBeAUuid) {
    const auto send = [](const std::vector<LogEntry>&, WebSink::SendCompletion) {};
    // GIVEN a session id in lower case, WHEN a sink is made, THEN it carries the upper-case form
    EXPECT_EQ(WebSink(kSession, send).sessionID(), kSessionText);
    // AND a fresh id is a version 4 UUID that a sink accepts
    const std::string fresh = WebSink::newSessionID();
    EXPECT_EQ(WebSink(fresh, send).sessionID(), fresh);
    EXPECT_NE(fresh, WebSink::newSessionID());
    // AND a text that is not a UUID is refused at once, not sent with every entry
    for (const char* bad : {"", "session-1", "0f8e2c3a-1b4d-4e5f-9a6b-7c8d9e0f1a2b\n"}) {
        EXPECT_THROW(WebSink(bad, send), std::invalid_argument) << bad;
    }
}

TEST_F(WebSinkTest, FiveMessagesMakeOneBatchAtOnce) {
    // GIVEN a configured sink with batches of five or four seconds
    auto sink = makeSink();
    sink->configure();
    // WHEN five messages come in quick succession
    for (int i = 1; i <= 5; ++i) {
        sink->log("message " + std::to_string(i), Level::info);
    }
    scheduler->runReady();
    // THEN one batch of five goes out without waiting, in order of arrival
    ASSERT_EQ(performer.batches.size(), 1U);
    EXPECT_EQ(performer.messages(0),
              (std::vector<std::string>{"message 1", "message 2", "message 3", "message 4", "message 5"}));
    for (const auto& entry : performer.batches[0]) {
        EXPECT_EQ(entry.sessionID, kSessionText);
        EXPECT_EQ(entry.level, Level::info);
        EXPECT_DOUBLE_EQ(entry.timestamp, 1704164645000.0);
    }
    // AND the window of that batch running out sends no empty batch
    scheduler->advance(10s);
    EXPECT_EQ(performer.batches.size(), 1U);
}

TEST_F(WebSinkTest, OneMessageWaitsForTheWindow) {
    auto sink = makeSink();
    sink->configure();
    // GIVEN a quiet period: nothing is sent
    scheduler->advance(60s);
    EXPECT_TRUE(performer.batches.empty());
    // WHEN one message is logged
    clock->advance(1s);
    sink->log("alone", Level::info);
    scheduler->advance(3999ms);
    // THEN it waits until the four seconds are over, and then goes alone
    EXPECT_TRUE(performer.batches.empty());
    scheduler->advance(1ms);
    ASSERT_EQ(performer.batches.size(), 1U);
    EXPECT_EQ(performer.messages(0), std::vector<std::string>{"alone"});
    EXPECT_DOUBLE_EQ(performer.batches[0][0].timestamp, 1704164646000.0);
    // AND the next message starts a window of its own
    sink->log("later", Level::info);
    scheduler->advance(4s);
    ASSERT_EQ(performer.batches.size(), 2U);
    EXPECT_EQ(performer.messages(1), std::vector<std::string>{"later"});
}

TEST_F(WebSinkTest, CountBeforeTheWindowEndsStartsAFreshWindow) {
    auto sink = makeSink();
    sink->configure();
    // GIVEN five messages that fill a batch at once, and a sixth three seconds later
    for (int i = 1; i <= 5; ++i) {
        sink->log(std::to_string(i), Level::info);
    }
    scheduler->advance(3s);
    ASSERT_EQ(performer.batches.size(), 1U);
    sink->log("6", Level::info);
    // WHEN the first batch's window would have ended: the sixth still waits for its own
    scheduler->advance(1s);
    EXPECT_EQ(performer.batches.size(), 1U);
    scheduler->advance(3s);
    // THEN it goes once four seconds have passed since it arrived
    ASSERT_EQ(performer.batches.size(), 2U);
    EXPECT_EQ(performer.messages(1), std::vector<std::string>{"6"});
}

TEST_F(WebSinkTest, FailingSenderPrintsOneLinePerBatchAndLoggingGoesOn) {
    // GIVEN a sending function that fails every time
    performer.failWith = "The network connection was lost.";
    auto sink = makeSink();
    sink->configure();
    // WHEN two full batches and a single message are logged
    for (int i = 0; i < 11; ++i) {
        sink->log(std::string("m").append(std::to_string(i)), Level::info);
    }
    scheduler->advance(4s);
    // THEN each batch was tried once and printed one line; none is retried
    EXPECT_EQ(performer.batches.size(), 3U);
    const std::string line = kFailurePrefix + "The network connection was lost.!\n";
    EXPECT_EQ(output.text(), line + line + line);
    scheduler->advance(60s);
    EXPECT_EQ(performer.batches.size(), 3U);
}

TEST_F(WebSinkTest, ASenderThatThrowsCountsAsAFailedSend) {
    auto sink = std::make_unique<WebSink>(
        kSession, BatchConfiguration{1, 4s, scheduler},
        [](const std::vector<LogEntry>&, WebSink::SendCompletion) { throw std::runtime_error("no route"); },
        clock, output.file());
    sink->configure();
    sink->log("a", Level::info);
    sink->log("b", Level::info);
    scheduler->runReady();
    EXPECT_EQ(output.text(), kFailurePrefix + "no route!\n" + kFailurePrefix + "no route!\n");
}

TEST_F(WebSinkTest, SendsOverlapWithoutLimit) {
    // GIVEN a sending function whose sends never finish
    auto sink = makeSink();
    sink->configure();
    // WHEN three batches are ready
    for (int i = 0; i < 15; ++i) {
        sink->log("m", Level::info);
    }
    scheduler->runReady();
    // THEN all three are being sent at once
    EXPECT_EQ(performer.batches.size(), 3U);
    EXPECT_EQ(performer.completions.size(), 3U);
    // AND finishing them, in any order and successfully, prints nothing
    performer.completions[2](std::nullopt);
    performer.completions[0](std::nullopt);
    EXPECT_EQ(output.text(), "");
}

TEST_F(WebSinkTest, MessagesBeforeConfigureAreLost) {
    auto sink = makeSink();
    sink->log("too early", Level::info);
    sink->configure();
    sink->log("in time", Level::info);
    scheduler->advance(4s);
    ASSERT_EQ(performer.batches.size(), 1U);
    EXPECT_EQ(performer.messages(0), std::vector<std::string>{"in time"});
}

TEST_F(WebSinkTest, EachConfigureAddsAPipeline) {
    auto sink = makeSink();
    sink->configure();
    sink->configure();
    sink->log("twice", Level::info);
    scheduler->advance(4s);
    ASSERT_EQ(performer.batches.size(), 2U);
    EXPECT_EQ(performer.messages(0), performer.messages(1));
}

TEST_F(WebSinkTest, DestroyingTheSinkDropsTheCollectingBatch) {
    // GIVEN two messages waiting for their window
    auto sink = makeSink();
    sink->configure();
    sink->log("a", Level::info);
    sink->log("b", Level::info);
    // WHEN the sink goes before the window ends
    sink.reset();
    scheduler->advance(4s);
    // THEN nothing is sent and nothing printed
    EXPECT_TRUE(performer.batches.empty());
    EXPECT_EQ(output.text(), "");
}

TEST_F(WebSinkTest, ABatchReadyWhenTheSinkWentIsNotSent) {
    // GIVEN a full batch on its way to the scheduler
    auto sink = makeSink();
    sink->configure();
    for (int i = 0; i < 5; ++i) {
        sink->log("m", Level::info);
    }
    // WHEN the sink goes before the scheduler delivers it
    sink.reset();
    scheduler->runReady();
    // THEN it is not sent, and the miss is printed
    EXPECT_TRUE(performer.batches.empty());
    EXPECT_EQ(output.text(), kNilLine + "\n");
}

TEST_F(WebSinkTest, ASendStillRunningWhenTheSinkGoesReportsNothing) {
    auto sink = makeSink();
    sink->configure();
    sink->log("m", Level::info);
    scheduler->advance(4s);
    ASSERT_EQ(performer.completions.size(), 1U);
    sink.reset();
    performer.completions[0](std::string("timed out"));
    EXPECT_EQ(output.text(), "");
}

TEST_F(WebSinkTest, ThroughTheHubOnlyAcceptedLevelsArriveWithTheirSeverity) {
    // GIVEN a web sink registered with a hub, at its initial levels [info]
    ApplicationNotificationCenter center;
    auto hub = LogManager::create(center);
    std::shared_ptr<WebSink> sink = makeSink();
    ASSERT_TRUE(hub->add(sink));
    EXPECT_EQ(sink->levels(), std::vector<Level>{Level::info});
    // WHEN messages of several levels are logged, and later the list is widened
    hub->log("info", Level::info);
    hub->log("warn", Level::warn);
    hub->flush();
    sink->setLevels({Level::info, Level::warn, Level::process});
    hub->log("warn again", Level::warn);
    hub->log("process", Level::process);
    hub->flush();
    scheduler->advance(4s);
    // THEN the first warn never arrived; the others carry their severity
    ASSERT_EQ(performer.batches.size(), 1U);
    const auto& batch = performer.batches[0];
    ASSERT_EQ(batch.size(), 3U);
    EXPECT_EQ(batch[0].message, "info");
    EXPECT_EQ(LogEntry::severity(batch[1].level), "WARNING");
    EXPECT_EQ(batch[2].message, "process");
    EXPECT_EQ(LogEntry::severity(batch[2].level), "INFO");
}

TEST(WebSink, ConvenienceFormBatchesFiveOrFourSecondsOnTheSharedTimerThread) {
    WebSink sink(WebSink::newSessionID(), [](const std::vector<LogEntry>&, WebSink::SendCompletion) {});
    EXPECT_EQ(sink.batchConfiguration().maxSize, 5);
    EXPECT_EQ(sink.batchConfiguration().timeWindow, Scheduler::Duration(4s));
    EXPECT_EQ(sink.batchConfiguration().queue,
              std::static_pointer_cast<Scheduler>(TimerThreadScheduler::shared()));
    EXPECT_EQ(sink.levels(), std::vector<Level>{Level::info});
}

TEST(WebSink, DeliversOnARealTimerThread) {
    // GIVEN a sink on a timer thread of its own, with batches of two
    auto scheduler = std::make_shared<TimerThreadScheduler>();
    std::promise<std::pair<std::vector<std::string>, bool>> sent;
    WebSink sink(WebSink::newSessionID(), BatchConfiguration{2, 1h, scheduler},
                 [&](const std::vector<LogEntry>& batch, WebSink::SendCompletion done) {
                     std::vector<std::string> messages;
                     for (const auto& entry : batch) {
                         messages.push_back(entry.message);
                     }
                     sent.set_value({messages, scheduler->isCurrent()});
                     done(std::nullopt);
                 });
    sink.configure();
    // WHEN two messages are logged
    sink.log("first", Level::info);
    sink.log("second", Level::info);
    // THEN the batch is sent from the timer thread
    auto sending = sent.get_future();
    ASSERT_EQ(sending.wait_for(kThreadWait), std::future_status::ready) << "the batch was never sent";
    const auto [messages, onTimerThread] = sending.get();
    EXPECT_EQ(messages, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(onTimerThread);
}

TEST_F(WebSinkTest, AConfigurationWithoutSizeOrSchedulerStillSends) {
    // GIVEN a batch size of zero: every entry goes on its own
    auto sink = std::make_unique<WebSink>(kSession, BatchConfiguration{0, 4s, scheduler},
                                          performer.function(), clock, output.file());
    sink->configure();
    sink->log("a", Level::info);
    sink->log("b", Level::info);
    scheduler->runReady();
    EXPECT_EQ(performer.batches.size(), 2U);
    // GIVEN no scheduler: the shared timer thread stands in
    WebSink unscheduled(kSession, BatchConfiguration{5, 4s, nullptr}, performer.function());
    EXPECT_EQ(unscheduled.batchConfiguration().queue,
              std::static_pointer_cast<Scheduler>(TimerThreadScheduler::shared()));
}
