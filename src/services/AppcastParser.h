#pragma once

#include "services/AppcastItem.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace brivane::services {

// Reads an update feed: RSS 2.0 with the sparkle namespace.
//
// Per <item>: <sparkle:version> and <sparkle:shortVersionString> (or the same names as attributes
// of <enclosure>), <enclosure url length type>, <sparkle:releaseNotesLink>, <link> and <title>.
// Items without a version are skipped; links that are not http(s) are dropped, since the program
// opens them in a browser.
class AppcastParser {
  public:
    static inline constexpr const char* kSparkleNamespace =
        "http://www.andymatuschak.org/xml-namespaces/sparkle";

    struct Result {
        std::vector<AppcastItem> items;
        // Empty when the feed was read; else what was wrong with it.
        QString error;
    };

    static Result parse(const QByteArray& xml);

    // The item with the highest version, or nothing for no items.
    static std::optional<AppcastItem> newest(const std::vector<AppcastItem>& items);
};

} // namespace brivane::services
