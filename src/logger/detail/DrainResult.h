#pragma once

#include <cstddef>

namespace brivane::logger::detail {

// How a queue's drain at close ended: the lines it discarded when time ran out, and whether the
// queue came to rest (false when a task was still running when the queue stopped waiting for it).
struct DrainResult {
    std::size_t discarded = 0;
    bool idle = true;
};

} // namespace brivane::logger::detail
