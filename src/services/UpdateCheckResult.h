#pragma once

#include "services/AppcastItem.h"

#include <QString>

namespace brivane::services {

// What one update check found.
struct UpdateCheckResult {
    enum class Kind {
        updateAvailable, // `item` is the newest release, newer than this build
        upToDate,        // nothing newer in the feed
        notConfigured,   // no feed address configured; `message` says so
        failed,          // `message` says what went wrong
    };

    Kind kind = Kind::failed;
    AppcastItem item;
    QString message;
};

} // namespace brivane::services
