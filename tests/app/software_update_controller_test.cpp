#include "app/SoftwareUpdateController.h"
#include "support/EventLoopWait.h"

#include <gtest/gtest.h>

using brivane::app::SoftwareUpdateController;
using brivane::services::UpdateCheckResult;

TEST(SoftwareUpdateController, NoFeedIsSaidPlainly) {
    // GIVEN no feed address
    QStringList shown;
    SoftwareUpdateController controller(
        new brivane::services::UpdateChecker(QString(), QStringLiteral("1")),
        [&shown](const QString& title, const QString& text) { shown << title << text; });
    // WHEN the user checks for updates
    controller.checkForUpdates();
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return !shown.isEmpty(); }));
    // THEN the dialog says updates are not configured
    EXPECT_EQ(shown[0], "Updates are not configured");
    EXPECT_TRUE(shown[1].contains("BRIVANE_UPDATE_FEED_URL"));
}

TEST(SoftwareUpdateController, TextsPerResult) {
    UpdateCheckResult newer{UpdateCheckResult::Kind::updateAvailable, {}, {}};
    newer.item.version = "7";
    newer.item.shortVersionString = "2.0 <beta>";
    newer.item.releaseNotesLink = QUrl("https://example.com/notes?a=1&b=2");
    newer.item.downloadUrl = QUrl("https://example.com/Brivane-2.0.tar.gz");
    EXPECT_EQ(SoftwareUpdateController::title(newer), "A new version of Brivane is available");
    const QString text = SoftwareUpdateController::text(newer);
    EXPECT_TRUE(text.contains("Brivane 2.0 &lt;beta&gt; is available")) << text.toStdString();
    EXPECT_TRUE(text.contains("href=\"https://example.com/notes?a=1&amp;b=2\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("Brivane-2.0.tar.gz")) << text.toStdString();

    const UpdateCheckResult upToDate{UpdateCheckResult::Kind::upToDate, {}, {}};
    EXPECT_EQ(SoftwareUpdateController::title(upToDate), "You're up to date");
    const UpdateCheckResult failed{UpdateCheckResult::Kind::failed, {}, "HTTP 404 <Not Found>"};
    EXPECT_EQ(SoftwareUpdateController::title(failed), "Update check failed");
    EXPECT_TRUE(SoftwareUpdateController::text(failed).contains("HTTP 404 &lt;Not Found&gt;"));
}

TEST(SoftwareUpdateController, EachThingIsSaidOnce) {
    // GIVEN a feed that cannot be parsed, as the checker reports it
    const UpdateCheckResult failed =
        brivane::services::UpdateChecker::evaluate("<rss><channel><item>", QStringLiteral("1"));
    ASSERT_EQ(failed.kind, UpdateCheckResult::Kind::failed);

    // WHEN the dialog's text is made
    const QString text = SoftwareUpdateController::text(failed);

    // THEN it says that the feed could not be read once, with the parser's reason
    EXPECT_EQ(text.count(QStringLiteral("could not be read")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("line 1"))) << text.toStdString();
}

TEST(SoftwareUpdateController, LinksAreShownByTheirHost) {
    // GIVEN a release whose links carry a misleading user name before the real host
    UpdateCheckResult newer{UpdateCheckResult::Kind::updateAvailable, {}, {}};
    newer.item.version = "7";
    newer.item.releaseNotesLink = QUrl("https://notes.example/1.3.html");
    newer.item.downloadUrl = QUrl("https://trusted.example@evil.example/Brivane-1.3.tar.gz");

    // WHEN the dialog's text is made
    const QString text = SoftwareUpdateController::text(newer);

    // THEN each link reads as the host it leads to, and the user name is not shown or followed
    EXPECT_TRUE(text.contains(QStringLiteral(">evil.example</a>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Release notes (notes.example)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("trusted.example"))) << text.toStdString();
}
