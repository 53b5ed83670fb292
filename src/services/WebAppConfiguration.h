#pragma once

#include <QUrl>

namespace brivane::services {

// The product's web application: BRIVANE_WEB_APP_URL over the build-time default; empty means not
// configured.
class WebAppConfiguration {
  public:
    static QString baseUrl();
    // The history page, "/archive" under the base address; invalid when not configured.
    static QUrl archiveUrl();
};

} // namespace brivane::services
