// The signals that end the program in order: each is turned into a request on the event loop
// instead of killing the process on the spot (which would skip the logger's drain).
#include "platform/TerminationSignals.h"

#include "support/EventLoopWait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using brivane::platform::TerminationSignals;

TEST(TerminationSignalsTest, EachEndingSignalBecomesAnOrderlyQuitRequest) {
    const std::pair<int, const char*> cases[] = {
        {SIGTERM, "SIGTERM (the session logs out)"},
        {SIGINT, "SIGINT (Ctrl+C in the terminal)"},
        {SIGHUP, "SIGHUP (the terminal the program was started from closes)"},
    };
    for (const auto& [number, what] : cases) {
        // GIVEN the program's termination handling in place
        TerminationSignals termination;
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);

        // WHEN the signal reaches the process (unhandled, it would end this test program at once)
        ASSERT_EQ(::kill(::getpid(), number), 0) << what;

        // THEN the event loop hears of it, with the signal's number, and the process lives on
        ASSERT_TRUE(brivane::test::processEventsUntil([&] { return requested.count() == 1; })) << what;
        EXPECT_EQ(requested.at(0).at(0).toInt(), number) << what;
    }
}
