#include "services/AppcastParser.h"

#include "services/VersionComparator.h"

#include <QXmlStreamReader>

namespace brivane::services {

namespace {

bool isSparkle(const QXmlStreamReader& reader) {
    return reader.namespaceUri() == QLatin1String(AppcastParser::kSparkleNamespace);
}

// Only web addresses: a feed must not make the program open files or run scripts.
QUrl webUrl(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return {};
    }
    return url;
}

QString sparkleAttribute(const QXmlStreamAttributes& attributes, const char* name) {
    return attributes.value(QLatin1String(AppcastParser::kSparkleNamespace), QLatin1String(name))
        .toString()
        .trimmed();
}

AppcastItem readItem(QXmlStreamReader& reader) {
    AppcastItem item;
    QString enclosureVersion;
    QString enclosureShortVersion;
    QUrl link;
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        if (isSparkle(reader) && name == QLatin1String("version")) {
            item.version = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (isSparkle(reader) && name == QLatin1String("shortVersionString")) {
            item.shortVersionString = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (isSparkle(reader) && name == QLatin1String("releaseNotesLink")) {
            item.releaseNotesLink = webUrl(reader.readElementText(QXmlStreamReader::SkipChildElements));
        } else if (reader.namespaceUri().isEmpty() && name == QLatin1String("enclosure")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            item.downloadUrl = webUrl(attributes.value(QLatin1String("url")).toString());
            item.length = attributes.value(QLatin1String("length")).toLongLong();
            item.mimeType = attributes.value(QLatin1String("type")).toString().trimmed();
            enclosureVersion = sparkleAttribute(attributes, "version");
            enclosureShortVersion = sparkleAttribute(attributes, "shortVersionString");
            reader.skipCurrentElement();
        } else if (reader.namespaceUri().isEmpty() && name == QLatin1String("link")) {
            link = webUrl(reader.readElementText(QXmlStreamReader::SkipChildElements));
        } else if (reader.namespaceUri().isEmpty() && name == QLatin1String("title")) {
            item.title = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else {
            reader.skipCurrentElement();
        }
    }
    if (item.version.isEmpty()) {
        item.version = enclosureVersion;
    }
    if (item.shortVersionString.isEmpty()) {
        item.shortVersionString = enclosureShortVersion;
    }
    if (item.downloadUrl.isEmpty()) {
        item.downloadUrl = link;
    }
    return item;
}

} // namespace

AppcastParser::Result AppcastParser::parse(const QByteArray& xml) {
    Result result;
    QXmlStreamReader reader(xml);
    bool sawChannel = false;
    if (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("rss")) {
            result.error = QStringLiteral("The update feed is not an RSS feed.");
            return result;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("channel")) {
                reader.skipCurrentElement();
                continue;
            }
            sawChannel = true;
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("item") && reader.namespaceUri().isEmpty()) {
                    AppcastItem item = readItem(reader);
                    if (!item.version.isEmpty()) {
                        result.items.push_back(std::move(item));
                    }
                } else {
                    reader.skipCurrentElement();
                }
            }
        }
    }
    if (reader.hasError()) {
        result.items.clear();
        result.error = QStringLiteral("The update feed could not be read: %1 (line %2).")
                           .arg(reader.errorString())
                           .arg(reader.lineNumber());
    } else if (!sawChannel) {
        result.error = QStringLiteral("The update feed is not an RSS feed.");
    }
    return result;
}

std::optional<AppcastItem> AppcastParser::newest(const std::vector<AppcastItem>& items) {
    const AppcastItem* best = nullptr;
    for (const AppcastItem& item : items) {
        if (!best || VersionComparator::compare(item.version, best->version) > 0) {
            best = &item;
        }
    }
    return best ? std::optional<AppcastItem>(*best) : std::nullopt;
}

} // namespace brivane::services
