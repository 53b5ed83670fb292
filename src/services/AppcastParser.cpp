/*
 * Parses an update feed with QXmlStreamReader. parse checks that the root is <rss>, walks every
 * <channel>, and hands each un-namespaced <item> to readItem, keeping only items that have a
 * version. readItem reads the sparkle and plain child elements, cleans texts with PrintableText,
 * keeps only addresses that webUrl accepts, and then fills gaps from the enclosure's attributes
 * and <link>. newest picks the highest version using VersionComparator.
 */
#include "services/AppcastParser.h"

#include "services/PrintableText.h"
#include "services/ServiceAddress.h"
#include "services/VersionComparator.h"

#include <QXmlStreamReader>

namespace brivane::services {

namespace {

bool isSparkle(const QXmlStreamReader& reader) {
    return reader.namespaceUri() == QLatin1String(AppcastParser::kSparkleNamespace);
}

// Only https addresses (plain http on this machine): a feed must not make the program open files
// or run scripts, and a download must not come over a connection anyone on the way can change.
// A user name before the host ("https://trusted.example@evil.example/") only misleads: it goes.
QUrl webUrl(const QString& text) {
    QUrl url(text.trimmed(), QUrl::StrictMode);
    // An empty text from ServiceAddress::problem means the address is accepted. Anything else
    // yields an empty QUrl, which leaves the field unset.
    if (!ServiceAddress::problem(url, QString()).isEmpty()) {
        return {};
    }
    url.setUserInfo(QString());
    return url;
}

// Feed texts end up in a dialog and the log.
QString plainText(QXmlStreamReader& reader) {
    return PrintableText::of(reader.readElementText(QXmlStreamReader::SkipChildElements)).trimmed();
}

QString sparkleAttribute(const QXmlStreamAttributes& attributes, const char* name) {
    return PrintableText::of(
               attributes.value(QLatin1String(AppcastParser::kSparkleNamespace), QLatin1String(name))
                   .toString())
        .trimmed();
}

AppcastItem readItem(QXmlStreamReader& reader) {
    AppcastItem item;
    QString enclosureVersion;
    QString enclosureShortVersion;
    QUrl link;
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        // Child elements are matched by namespace as well as name, so a <version> outside the
        // sparkle namespace is skipped.
        if (isSparkle(reader) && name == QLatin1String("version")) {
            item.version = plainText(reader);
        } else if (isSparkle(reader) && name == QLatin1String("shortVersionString")) {
            item.shortVersionString = plainText(reader);
        } else if (isSparkle(reader) && name == QLatin1String("releaseNotesLink")) {
            item.releaseNotesLink = webUrl(reader.readElementText(QXmlStreamReader::SkipChildElements));
        } else if (reader.namespaceUri().isEmpty() && name == QLatin1String("enclosure")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            item.downloadUrl = webUrl(attributes.value(QLatin1String("url")).toString());
            item.length = attributes.value(QLatin1String("length")).toLongLong();
            item.mimeType = PrintableText::of(attributes.value(QLatin1String("type")).toString()).trimmed();
            enclosureVersion = sparkleAttribute(attributes, "version");
            enclosureShortVersion = sparkleAttribute(attributes, "shortVersionString");
            // The enclosure's content is skipped so the reader stands at its end before the next
            // sibling is read.
            reader.skipCurrentElement();
        } else if (reader.namespaceUri().isEmpty() && name == QLatin1String("link")) {
            link = webUrl(reader.readElementText(QXmlStreamReader::SkipChildElements));
        } else if (reader.namespaceUri().isEmpty() && name == QLatin1String("title")) {
            item.title = plainText(reader);
        } else {
            // Unknown elements are skipped whole, children included, so nothing inside them is
            // taken for an item field.
            reader.skipCurrentElement();
        }
    }
    // Child elements win over enclosure attributes. With <sparkle:version>2</sparkle:version> and
    // an enclosure with sparkle:version="3", the item's version is 2.
    if (item.version.isEmpty()) {
        item.version = enclosureVersion;
    }
    if (item.shortVersionString.isEmpty()) {
        item.shortVersionString = enclosureShortVersion;
    }
    // A missing or rejected enclosure url falls back to <link>, which went through the same webUrl
    // check.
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
        // Only the root's local name is checked, not its namespace.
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
                    // Items with no version, from either the element or the enclosure, cannot be
                    // compared and are left out.
                    if (!item.version.isEmpty()) {
                        result.items.push_back(std::move(item));
                    }
                } else {
                    reader.skipCurrentElement();
                }
            }
        }
    }
    // On a parse error the items already read are dropped, so a truncated feed never offers a
    // partial list.
    if (reader.hasError()) {
        result.items.clear();
        result.error = QStringLiteral("The update feed could not be read: %1 (line %2).")
                           .arg(PrintableText::of(reader.errorString()))
                           .arg(reader.lineNumber());
    } else if (!sawChannel) {
        result.error = QStringLiteral("The update feed is not an RSS feed.");
    }
    return result;
}

std::optional<AppcastItem> AppcastParser::newest(const std::vector<AppcastItem>& items) {
    const AppcastItem* best = nullptr;
    for (const AppcastItem& item : items) {
        // Only a strictly higher version replaces best, so among equal versions the first in feed
        // order wins.
        if (!best || VersionComparator::compare(item.version, best->version) > 0) {
            best = &item;
        }
    }
    // The item is copied out because best points into items.
    return best ? std::optional<AppcastItem>(*best) : std::nullopt;
}

} // namespace brivane::services
