#include "detail/BackgroundPriority.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brivane::logger::detail {

std::string BackgroundPriority::threadName(std::string_view label) {
    if (const auto dot = label.rfind('.'); dot != std::string_view::npos && dot + 1 < label.size()) {
        label.remove_prefix(dot + 1);
    }
    return std::string(label.substr(0, 15));
}

void BackgroundPriority::applyToCurrentThread(std::string_view label) {
    ::pthread_setname_np(::pthread_self(), threadName(label).c_str());
    // On Linux a nice value belongs to the thread, not the process. Failing to lower it is harmless.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, 19);
}

} // namespace brivane::logger::detail
