#include "services/AppcastParser.h"

#include <QFile>
#include <gtest/gtest.h>

using brivane::services::AppcastItem;
using brivane::services::AppcastParser;

namespace {

QByteArray fixture(const char* name) {
    // The source folder, not __FILE__: a compiler cache may have made that path relative.
    QFile file(QStringLiteral(BRIVANE_TEST_SOURCE_DIR "/tests/services/fixtures/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray feedWithItem(const QByteArray& item) {
    return R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel>)" +
           item + "</channel></rss>";
}

} // namespace

TEST(AppcastParserTest, ReadsEveryVersionedItemOfAFeed) {
    // GIVEN a feed with element-style and attribute-style versions, and an item without a version
    const QByteArray feed = fixture("appcast.xml");
    ASSERT_FALSE(feed.isEmpty());

    // WHEN it is parsed
    const AppcastParser::Result result = AppcastParser::parse(feed);

    // THEN the three versioned items are read with their fields
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.items.size(), 3u);
    const AppcastItem& first = result.items[0];
    EXPECT_EQ(first.title, "Version 1.2");
    EXPECT_EQ(first.version, "12");
    EXPECT_EQ(first.shortVersionString, "1.2");
    EXPECT_EQ(first.displayVersion(), "1.2");
    EXPECT_EQ(first.releaseNotesLink, QUrl("https://brivane.example/notes/1.2.html"));
    EXPECT_EQ(first.downloadUrl, QUrl("https://brivane.example/download/brivane-1.2.tar.gz"));
    EXPECT_EQ(first.length, 5242880);
    EXPECT_EQ(first.mimeType, "application/gzip");

    const AppcastItem& beta = result.items[1];
    EXPECT_EQ(beta.version, "13b1");
    EXPECT_EQ(beta.shortVersionString, "1.3 beta 1");

    const AppcastItem& old = result.items[2];
    EXPECT_EQ(old.version, "11");
    EXPECT_TRUE(old.shortVersionString.isEmpty());
    EXPECT_EQ(old.displayVersion(), "11");
    EXPECT_TRUE(old.releaseNotesLink.isEmpty());

    // AND the newest is chosen by version, not by place in the feed
    const auto newest = AppcastParser::newest(result.items);
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->version, "13b1");
}

TEST(AppcastParserTest, VersionElementWinsOverEnclosureAttribute) {
    // GIVEN an item that states its version twice
    const QByteArray feed = feedWithItem(R"(<item><sparkle:version>20</sparkle:version>
        <enclosure url="https://x.example/a.tar.gz" length="1" type="application/gzip" sparkle:version="19"/></item>)");

    // WHEN parsed
    const auto result = AppcastParser::parse(feed);

    // THEN the element's version counts
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(result.items[0].version, "20");
}

TEST(AppcastParserTest, OnlyWebLinksAreKept) {
    // GIVEN an item whose links point at a local file and a script
    const QByteArray feed = feedWithItem(R"(<item><sparkle:version>2</sparkle:version>
        <sparkle:releaseNotesLink>javascript:alert(1)</sparkle:releaseNotesLink>
        <enclosure url="file:///etc/passwd" length="1" type="text/plain"/>
        <link>https://x.example/release</link></item>)");

    // WHEN parsed
    const auto result = AppcastParser::parse(feed);

    // THEN neither is kept, and the item's web page stands in as the download address
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_TRUE(result.items[0].releaseNotesLink.isEmpty());
    EXPECT_EQ(result.items[0].downloadUrl, QUrl("https://x.example/release"));
}

TEST(AppcastParserTest, LinksMustBeHttpsExceptOnThisMachine) {
    // GIVEN release links as a feed (or whoever sits between it and us) could write them
    const struct {
        const char* link;
        const char* kept; // "" when the link is dropped
    } cases[] = {
        {"https://brivane.example/download/1.3.tar.gz", "https://brivane.example/download/1.3.tar.gz"},
        {"http://brivane.example/download/1.3.tar.gz", ""},
        {"HTTP://evil.example/payload", ""},
        {"http://127.0.0.1:8080/1.3.tar.gz", "http://127.0.0.1:8080/1.3.tar.gz"},
        {"http://localhost/1.3.tar.gz", "http://localhost/1.3.tar.gz"},
        // the text before "@" is a user name, not the host: it is not kept to mislead anyone
        {"https://trusted.example@evil.example/1.3.tar.gz", "https://evil.example/1.3.tar.gz"},
        {"https://user:secret@brivane.example/1.3.tar.gz", "https://brivane.example/1.3.tar.gz"},
        {"ftp://brivane.example/1.3.tar.gz", ""},
    };
    for (const auto& c : cases) {
        const QByteArray item =
            QByteArray("<item><sparkle:version>2</sparkle:version><sparkle:releaseNotesLink>") + c.link +
            "</sparkle:releaseNotesLink><enclosure url=\"" + c.link +
            "\" length=\"1\" type=\"application/gzip\"/></item>";

        // WHEN parsed
        const auto result = AppcastParser::parse(feedWithItem(item));

        // THEN https links (and plain ones to this machine) are kept without user info, others dropped
        ASSERT_EQ(result.items.size(), 1u) << c.link;
        EXPECT_EQ(result.items[0].downloadUrl.toString().toStdString(), c.kept) << c.link;
        EXPECT_EQ(result.items[0].releaseNotesLink.toString().toStdString(), c.kept) << c.link;
    }
}

TEST(AppcastParserTest, FeedTextsReachTheDialogWithoutControlCharacters) {
    // GIVEN an item whose title and versions hold C1 controls (XML allows them; CSI is one)
    const QByteArray feed = feedWithItem("<item><title>Brivane\xc2\x9b"
                                         "2J 1.3</title>"
                                         "<sparkle:version>13\xc2\x85</sparkle:version>"
                                         "<sparkle:shortVersionString>1.3\xc2\x9b"
                                         "31m</sparkle:shortVersionString>"
                                         "</item>");

    // WHEN parsed
    const auto result = AppcastParser::parse(feed);

    // THEN every control character has become a blank
    ASSERT_EQ(result.items.size(), 1u) << result.error.toStdString();
    EXPECT_EQ(result.items[0].title, "Brivane 2J 1.3");
    EXPECT_EQ(result.items[0].version, "13");
    EXPECT_EQ(result.items[0].displayVersion(), "1.3 31m");
}

TEST(AppcastParserTest, FeedTextsReachTheDialogInTheOrderTheyWereSent) {
    // GIVEN an item whose version and title hold a right-to-left override and a line separator
    const QByteArray feed = feedWithItem("<item><title>Brivane\xe2\x80\xa8"
                                         "2.0</title>"
                                         "<sparkle:version>20</sparkle:version>"
                                         "<sparkle:shortVersionString>2.0\xe2\x80\xae"
                                         "1-ateb</sparkle:shortVersionString>"
                                         "</item>");

    // WHEN parsed
    const auto result = AppcastParser::parse(feed);

    // THEN the override is gone and the separator is a blank
    ASSERT_EQ(result.items.size(), 1u) << result.error.toStdString();
    EXPECT_EQ(result.items[0].displayVersion(), "2.01-ateb");
    EXPECT_EQ(result.items[0].title, "Brivane 2.0");
}

TEST(AppcastParserTest, BrokenFeedsSayWhatIsWrong) {
    // GIVEN documents that are not usable feeds
    const struct {
        const char* name;
        QByteArray xml;
        const char* errorStart;
    } cases[] = {
        {"empty", QByteArray(), "The update feed could not be read"},
        {"cut off", feedWithItem("<item><sparkle:version>2</sparkle:version>").left(150),
         "The update feed could not be read"},
        {"html page", "<html><body>Not here</body></html>", "The update feed is not an RSS feed."},
        {"rss without channel", "<rss version=\"2.0\"></rss>", "The update feed is not an RSS feed."},
    };
    for (const auto& c : cases) {
        // WHEN parsed
        const auto result = AppcastParser::parse(c.xml);

        // THEN there are no items and the error says so
        EXPECT_TRUE(result.items.empty()) << c.name;
        EXPECT_TRUE(result.error.startsWith(c.errorStart)) << c.name << ": " << result.error.toStdString();
    }
}

TEST(AppcastParserTest, EmptyChannelIsAFeedWithoutReleases) {
    // GIVEN a well-formed feed without items
    const auto result = AppcastParser::parse(feedWithItem(""));

    // THEN it is read without error and nothing is newest
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_TRUE(result.items.empty());
    EXPECT_FALSE(AppcastParser::newest(result.items).has_value());
}
