#pragma once

#include <chrono>
#include <functional>

namespace brivane::test {

// Runs the event loop until the condition holds or the time is up; answers the condition.
// For waiting on signals, timers and sockets, never for measuring time.
bool processEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the event loop for the given time.
void processEventsFor(std::chrono::milliseconds duration);

} // namespace brivane::test
