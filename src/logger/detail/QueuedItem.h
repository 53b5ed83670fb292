#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace brivane::logger::detail {

// What the logging queues (SerialQueue, ConcurrentQueue) hold: a task, which always runs, or a
// line, which carries its size so that the lines waiting stay within the queue's byte limit.
struct QueuedItem {
    // How many lines, and how many of their bytes, were taken out of a queue.
    struct Taken {
        std::size_t lines = 0;
        std::size_t bytes = 0;
    };

    std::function<void()> task;
    std::size_t lineBytes = 0; // 0 for a task

    bool isLine() const noexcept { return lineBytes > 0; }

    // Whether a line of `bytes` bytes may wait beside lines of `waiting` bytes under `limit`. One
    // line larger than the limit still goes through an empty queue.
    static bool fits(std::size_t waiting, std::size_t bytes, std::size_t limit) noexcept {
        return waiting == 0 || bytes <= limit - std::min(limit, waiting);
    }

    // Takes the lines out of `items` (a task that never ends holds them up for good); the tasks stay.
    template <class Items> static Taken takeLines(Items& items) {
        Taken taken;
        std::erase_if(items, [&](const QueuedItem& item) {
            taken.lines += item.isLine() ? 1 : 0;
            taken.bytes += item.lineBytes;
            return item.isLine();
        });
        return taken;
    }
};

} // namespace brivane::logger::detail
