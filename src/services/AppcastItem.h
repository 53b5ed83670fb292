#pragma once

#include <QString>
#include <QUrl>

namespace brivane::services {

// One release offered by the update feed.
struct AppcastItem {
    QString title;
    // The build number compared with ours (sparkle:version).
    QString version;
    // The version as people read it (sparkle:shortVersionString); may be empty.
    QString shortVersionString;
    QUrl releaseNotesLink;
    // Where the release is downloaded: the enclosure's url, else the item's link.
    QUrl downloadUrl;
    qint64 length = 0;
    QString mimeType;

    // The version to show: the readable one when the feed gives it.
    QString displayVersion() const { return shortVersionString.isEmpty() ? version : shortVersionString; }
};

} // namespace brivane::services
