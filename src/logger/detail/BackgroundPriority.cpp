#include "detail/BackgroundPriority.h"

#include <pthread.h>
#include <sched.h>

namespace brivane::logger::detail {

std::string BackgroundPriority::threadName(std::string_view label) {
    if (const auto dot = label.rfind('.'); dot != std::string_view::npos && dot + 1 < label.size()) {
        label.remove_prefix(dot + 1);
    }
    return std::string(label.substr(0, 15));
}

void BackgroundPriority::applyToCurrentThread(std::string_view label) {
    ::pthread_setname_np(::pthread_self(), threadName(label).c_str());
    // On Linux the policy belongs to the thread, not the process. Failing to set it is harmless.
    const sched_param parameters{};
    (void)::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &parameters);
}

} // namespace brivane::logger::detail
