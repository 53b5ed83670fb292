#pragma once

#include <string>
#include <string_view>

namespace brivane::logger::detail {

// Puts the calling thread below the interface: the lowest scheduling priority (nice 19) and a
// thread name taken from a queue label, so `top -H` shows whose thread it is.
class BackgroundPriority {
  public:
    static void applyToCurrentThread(std::string_view label);
    // The label's last dot-separated part, cut to the 15 bytes a thread name holds.
    static std::string threadName(std::string_view label);
};

} // namespace brivane::logger::detail
