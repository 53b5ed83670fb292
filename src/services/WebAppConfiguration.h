#pragma once

#include <QUrl>

namespace brivane::services {

// The product's web application: BRIVANE_WEB_APP_URL over the build-time default; empty means not
// configured.
class WebAppConfiguration {
  public:
    static QString baseUrl();
    // The history page: "/archive" joined to the base address's path, its query and fragment kept;
    // invalid when not configured or not a web address.
    static QUrl archiveUrl();
};

} // namespace brivane::services
