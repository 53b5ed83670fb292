#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace brivane::test {

// Runs the event loop until the condition holds or the time is up; answers the condition.
// For waiting on signals, timers and sockets, never for measuring time.
bool processEventsUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the event loop for the given time.
void processEventsFor(std::chrono::milliseconds duration);

// Carries out the pending layouts of `window` and of everything in it until a round of the event
// loop moves nothing; answers whether it came to rest. Layouts settle one level of nesting per
// round, so a wait of fixed length is too short on a busy machine.
bool settleLayouts(QWidget& window);

} // namespace brivane::test
