#include "LoggerTestSupport.h"
#include "detail/TimerThreadScheduler.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>

using namespace brivane::logger;
using namespace brivane::logger::detail;
using brivane::logger::test_support::kThreadWait;
using namespace std::chrono_literals;

TEST(TimerThreadScheduler, RunsTasksInTheOrderTheyFallDue) {
    // GIVEN tasks scheduled out of order, one of them scheduling another
    TimerThreadScheduler scheduler;
    std::mutex mutex;
    std::vector<std::string> order;
    std::promise<void> finished;
    auto record = [&](std::string name) {
        std::lock_guard lock(mutex);
        order.push_back(std::move(name));
    };
    scheduler.scheduleAfter(60ms, [&] {
        record("late");
        finished.set_value();
    });
    scheduler.scheduleAfter(20ms, [&] {
        record("middle");
        scheduler.schedule([&] { record("from middle"); });
    });
    scheduler.schedule([&] { record("now 1"); });
    scheduler.scheduleAfter(-5s, [&] { record("now 2"); });
    // WHEN the last one has run
    ASSERT_EQ(finished.get_future().wait_for(kThreadWait), std::future_status::ready)
        << "the last task never ran";
    // THEN they ran by due time, ties in the order scheduled, all on the scheduler's thread
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<std::string>{"now 1", "now 2", "middle", "from middle", "late"}));
}

TEST(TimerThreadScheduler, DestroyingDropsWaitingTasks) {
    auto sentinel = std::make_shared<int>(1);
    std::weak_ptr<int> watch = sentinel;
    {
        TimerThreadScheduler scheduler;
        scheduler.scheduleAfter(1h, [sentinel] {});
        sentinel.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

TEST(TimerThreadScheduler, ATaskMayReleaseTheLastOwner) {
    // GIVEN a scheduler owned only by one of its own tasks
    auto scheduler = std::make_shared<TimerThreadScheduler>();
    std::promise<void> released;
    struct Signal {
        std::promise<void>* promise;
        ~Signal() { promise->set_value(); }
    };
    // Members go in reverse order: the scheduler first, then the signal.
    struct Captures {
        std::shared_ptr<Signal> signal;
        std::shared_ptr<TimerThreadScheduler> owner;
    };
    auto signal = std::make_shared<Signal>(&released);
    scheduler->schedule([captures = Captures{signal, scheduler}] {});
    signal.reset();
    scheduler.reset();
    // WHEN the task has run and dropped it, THEN the scheduler goes without waiting on itself
    EXPECT_EQ(released.get_future().wait_for(kThreadWait), std::future_status::ready)
        << "the scheduler was never released";
}

TEST(TimerThreadScheduler, AThrowingTaskDoesNotStopTheThread) {
    TimerThreadScheduler scheduler("test.timer");
    std::promise<void> after;
    scheduler.schedule([] { throw std::runtime_error("boom"); });
    scheduler.schedule([&] { after.set_value(); });
    EXPECT_EQ(after.get_future().wait_for(kThreadWait), std::future_status::ready)
        << "the task after the throwing one never ran";
}
