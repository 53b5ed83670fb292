#include "services/UpdateChecker.h"

#include "BuildInfo.h"

#include "support/EventLoopWait.h"
#include "support/LoopbackHttpServer.h"

#include <QFile>
#include <gtest/gtest.h>

#include <optional>

using brivane::services::UpdateChecker;
using brivane::services::UpdateCheckResult;
using brivane::test::LoopbackHttpServer;
using Kind = UpdateCheckResult::Kind;

namespace {

QByteArray fixture(const char* name) {
    // The source folder, not __FILE__: a compiler cache may have made that path relative.
    QFile file(QStringLiteral(BRIVANE_TEST_SOURCE_DIR "/tests/services/fixtures/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs one check and waits for its answer.
std::optional<UpdateCheckResult> runCheck(UpdateChecker& checker) {
    std::optional<UpdateCheckResult> answer;
    QObject::connect(&checker, &UpdateChecker::finished,
                     [&](const UpdateCheckResult& result) { answer = result; });
    if (!checker.check()) {
        return std::nullopt;
    }
    brivane::test::processEventsUntil([&] { return answer.has_value(); });
    return answer;
}

} // namespace

TEST(UpdateCheckerTest, NewerReleaseInTheFeedIsOffered) {
    // GIVEN a loopback server with a feed whose newest build is 13b1, and this build 12
    LoopbackHttpServer server;
    server.setResponse("/appcast.xml",
                       {200, fixture("appcast.xml").toStdString(), "application/rss+xml", {}});
    UpdateChecker checker(QString::fromStdString(server.url("/appcast.xml")), "12");

    // WHEN "Check for updates..." runs
    const auto result = runCheck(checker);

    // THEN the newer release is offered with its notes and download address
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->kind, Kind::updateAvailable) << result->message.toStdString();
    EXPECT_EQ(result->item.displayVersion(), "1.3 beta 1");
    EXPECT_EQ(result->item.releaseNotesLink, QUrl("https://brivane.example/notes/1.3b1.html"));
    EXPECT_EQ(result->item.downloadUrl, QUrl("https://brivane.example/download/brivane-1.3b1.tar.gz"));
    EXPECT_EQ(server.requestCount("/appcast.xml"), 1);
}

TEST(UpdateCheckerTest, SameOrNewerBuildIsUpToDate) {
    // GIVEN the same feed and builds that are not older than its newest release
    LoopbackHttpServer server;
    server.setResponse("/appcast.xml",
                       {200, fixture("appcast.xml").toStdString(), "application/rss+xml", {}});
    for (const char* build : {"13b1", "13", "14"}) {
        UpdateChecker checker(QString::fromStdString(server.url("/appcast.xml")), build);

        // WHEN checked
        const auto result = runCheck(checker);

        // THEN nothing newer is offered
        ASSERT_TRUE(result.has_value()) << build;
        EXPECT_EQ(result->kind, Kind::upToDate) << build;
    }
}

TEST(UpdateCheckerTest, FailuresAreReportedReadably) {
    // GIVEN a server that misses the feed, answers garbage or far too much, or redirects to a plain
    // web address of another host; and no server at all
    LoopbackHttpServer server;
    server.setResponse("/broken.xml", {200, "<rss><channel><item>", "application/rss+xml", {}});
    server.setResponse("/moved.xml", {301, "", "text/plain", "http://example.invalid/appcast.xml"});
    server.setResponse("/huge.xml", {200, std::string(5 * 1024 * 1024, ' '), "application/rss+xml", {}});
    const struct {
        std::string url;
        const char* messageStart;
    } cases[] = {
        {server.url("/missing.xml"), "The update server answered 404"},
        {server.url("/broken.xml"), "The update feed could not be read"},
        {server.url("/moved.xml"), "The update feed was redirected away from HTTPS"},
        {server.url("/huge.xml"), "The update feed is larger than 4 MB."},
        {"http://127.0.0.1:1/appcast.xml", "The update feed could not be fetched"},
    };
    for (const auto& c : cases) {
        UpdateChecker checker(QString::fromStdString(c.url), "1");

        // WHEN checked
        const auto result = runCheck(checker);

        // THEN the check fails with a message a person can read
        ASSERT_TRUE(result.has_value()) << c.url;
        EXPECT_EQ(result->kind, Kind::failed) << c.url;
        EXPECT_TRUE(result->message.startsWith(c.messageStart))
            << c.url << ": " << result->message.toStdString();
    }
}

TEST(UpdateCheckerTest, OnlyHttpsFeedsAreFetched) {
    // GIVEN feed addresses that are plain http to another host, not a web address, or invalid
    const struct {
        const char* url;
        const char* messageStart;
    } cases[] = {
        {"http://updates.example/appcast.xml?token=abc", "The update feed must be fetched over HTTPS: "},
        {"ftp://updates.example/appcast.xml", "The update feed must be fetched over HTTPS: "},
        {"not a url", "The update feed address is not valid: "},
    };
    for (const auto& c : cases) {
        UpdateChecker checker(c.url, "1");

        // WHEN checked
        const auto result = runCheck(checker);

        // THEN nothing is fetched and the message names the rule, without the query
        ASSERT_TRUE(result.has_value()) << c.url;
        EXPECT_EQ(result->kind, Kind::failed) << c.url;
        EXPECT_TRUE(result->message.startsWith(c.messageStart)) << result->message.toStdString();
        EXPECT_FALSE(result->message.contains("token")) << result->message.toStdString();
    }
}

TEST(UpdateCheckerTest, MissingFeedIsSaidPlainly) {
    // GIVEN no feed address at all
    UpdateChecker checker("", "1");

    // WHEN checked
    const auto result = runCheck(checker);

    // THEN the answer says that updates are not configured
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->kind, Kind::notConfigured);
    EXPECT_TRUE(result->message.contains("BRIVANE_UPDATE_FEED_URL"));
}

TEST(UpdateCheckerTest, EnvironmentOverridesTheBuildDefault) {
    // GIVEN the feed variable set, set empty, and unset
    qputenv("BRIVANE_UPDATE_FEED_URL", " https://updates.example/appcast.xml ");
    const QString fromEnvironment = UpdateChecker::configuredFeedUrl();
    qputenv("BRIVANE_UPDATE_FEED_URL", "");
    const QString fromEmpty = UpdateChecker::configuredFeedUrl();
    qunsetenv("BRIVANE_UPDATE_FEED_URL");
    const QString fromBuild = UpdateChecker::configuredFeedUrl();

    // THEN the variable wins, empty meaning "not configured", and the build's value stands otherwise
    EXPECT_EQ(fromEnvironment, "https://updates.example/appcast.xml");
    EXPECT_TRUE(fromEmpty.isEmpty());
    EXPECT_EQ(fromBuild, QString::fromUtf8(brivane::build::kUpdateFeedUrl).trimmed());
}

TEST(UpdateCheckerTest, SecondCheckWhileOneRunsStartsNothing) {
    // GIVEN a check under way
    LoopbackHttpServer server;
    server.setResponse("/appcast.xml",
                       {200, fixture("appcast.xml").toStdString(), "application/rss+xml", {}});
    UpdateChecker checker(QString::fromStdString(server.url("/appcast.xml")), "12");
    int answers = 0;
    QObject::connect(&checker, &UpdateChecker::finished, [&](const UpdateCheckResult&) { ++answers; });
    ASSERT_TRUE(checker.check());

    // WHEN another check is asked for before it ends
    const bool started = checker.check();
    brivane::test::processEventsUntil([&] { return answers > 0 && !checker.isChecking(); });
    brivane::test::processEventsFor(std::chrono::milliseconds(50));

    // THEN it starts nothing, one request is made and one answer comes
    EXPECT_FALSE(started);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(server.requestCount("/appcast.xml"), 1);
}

TEST(UpdateCheckerTest, RedirectToAnAllowedAddressIsFollowed) {
    // GIVEN a feed that moved to another path of the same loopback server
    LoopbackHttpServer server;
    server.setResponse("/appcast.xml",
                       {200, fixture("appcast.xml").toStdString(), "application/rss+xml", {}});
    server.setResponse("/old.xml", {302, "", "text/plain", server.url("/appcast.xml")});
    UpdateChecker checker(QString::fromStdString(server.url("/old.xml")), "12");

    // WHEN checked
    const auto result = runCheck(checker);

    // THEN the moved feed is read
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->kind, Kind::updateAvailable) << result->message.toStdString();
    EXPECT_EQ(server.requestCount("/appcast.xml"), 1);
}
