#pragma once

#include "brivane/logger/Scheduler.h"

#include <memory>

namespace brivane::logger {

// How the web sink groups entries: a batch goes out once it holds `maxSize` entries, or once its
// first entry has waited `timeWindow` on `queue`'s clock, whichever comes first. The timer runs and
// the batches are delivered on `queue`. A `maxSize` below 1 sends every entry on its own.
struct BatchConfiguration {
    int maxSize = 5;
    Scheduler::Duration timeWindow = std::chrono::seconds{4};
    std::shared_ptr<Scheduler> queue;
};

} // namespace brivane::logger
