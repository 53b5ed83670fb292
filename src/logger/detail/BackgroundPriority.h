#pragma once

#include <string>
#include <string_view>

namespace brivane::logger::detail {

// Makes the calling thread a background worker: the scheduler's batch policy, and a name taken from
// a queue label, so `top -H` shows whose thread it is.
//
// The batch policy keeps a waking writer from preempting the interface thread, yet leaves it its
// fair share of the processor. A lower priority is not used: at nice 19 a writer sharing a core with
// two busy threads got under 1 % of it and fell minutes behind, and even at nice 5 it dropped most
// of a burst on a busy machine.
class BackgroundPriority {
  public:
    static void applyToCurrentThread(std::string_view label);
    // The label's last dot-separated part, cut to the 15 bytes a thread name holds.
    static std::string threadName(std::string_view label);
};

} // namespace brivane::logger::detail
