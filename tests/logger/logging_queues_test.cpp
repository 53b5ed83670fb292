#include "LoggerTestSupport.h"
#include "brivane/logger/LogManager.h"
#include "detail/ConcurrentQueue.h"
#include "detail/SerialQueue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sched.h>
#include <sys/resource.h>

using namespace brivane::logger;
using namespace brivane::logger::detail;

namespace {

struct ThreadFacts {
    std::string name;
    int nice = 0;
    int policy = SCHED_OTHER;
};

ThreadFacts currentThreadFacts() {
    std::ifstream comm("/proc/thread-self/comm");
    ThreadFacts facts;
    std::getline(comm, facts.name);
    errno = 0;
    facts.nice = ::getpriority(PRIO_PROCESS, 0); // on Linux: the calling thread
    facts.policy = ::sched_getscheduler(0);
    return facts;
}

} // namespace

TEST(LoggingQueues, WorkersRunAsBatchWorkAtTheCallersPriorityAndAreNamedAfterTheirLabels) {
    // GIVEN the hub's two queues
    const int callerNice = currentThreadFacts().nice;
    SerialQueue serial(LogManager::kSerialQueueLabel);
    ConcurrentQueue concurrent(2, {}, LogManager::kConcurrentQueueLabel);
    // WHEN each runs a task that looks at its own thread
    ThreadFacts onSerial;
    ASSERT_TRUE(serial.sync([&] { onSerial = currentThreadFacts(); }));
    std::promise<ThreadFacts> onConcurrent;
    auto concurrentFacts = onConcurrent.get_future();
    concurrent.async([&] { onConcurrent.set_value(currentThreadFacts()); });
    ASSERT_EQ(concurrentFacts.wait_for(brivane::logger::test_support::kThreadWait),
              std::future_status::ready);
    const ThreadFacts pooled = concurrentFacts.get();
    // THEN the threads carry the labels' last parts, never preempt the interface on waking (batch
    // policy), and keep the caller's priority, so that a busy machine cannot starve them
    EXPECT_EQ(onSerial.name, "loggerSerial");
    EXPECT_EQ(pooled.name, "loggerConcurren"); // a thread name holds 15 bytes
    EXPECT_EQ(onSerial.policy, SCHED_BATCH);
    EXPECT_EQ(pooled.policy, SCHED_BATCH);
    EXPECT_EQ(onSerial.nice, callerNice);
    EXPECT_EQ(pooled.nice, callerNice);
    EXPECT_EQ(currentThreadFacts().policy, SCHED_OTHER); // the caller keeps its own policy
}

TEST(LoggingQueues, AClosedSerialQueueRefusesWorkWithoutWaiting) {
    SerialQueue queue("test.closing");
    int ran = 0;
    ASSERT_TRUE(queue.async([&] { ++ran; }));
    queue.close();
    EXPECT_EQ(ran, 1); // what was accepted has run
    EXPECT_FALSE(queue.async([&] { ++ran; }));
    EXPECT_FALSE(queue.sync([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
}
