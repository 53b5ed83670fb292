#include "app/SoftwareUpdateController.h"
#include "support/EventLoopWait.h"
#include "support/RecordingLogSink.h"
#include "support/TopLevelWindows.h"
#include "support/WidgetMouse.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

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

namespace {

// The text label of `window` that holds `text`.
QLabel* labelHolding(QWidget* window, const QString& text) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().contains(text)) {
            return label;
        }
    }
    return nullptr;
}

// Where the mouse is over the link to `href` in the label: the label is scanned with moves of the
// pointer until it reports that link under it.
std::optional<QPoint> linkPosition(QLabel* label, const QString& href) {
    QString hovered;
    const auto connection =
        QObject::connect(label, &QLabel::linkHovered, [&hovered](const QString& link) { hovered = link; });
    std::optional<QPoint> found;
    for (int y = 2; y < label->height() && !found; y += 3) {
        for (int x = 2; x < label->width() && !found; x += 4) {
            brivane::test::WidgetMouse::move(label, QPoint(x, y), Qt::NoButton);
            if (hovered == href) {
                found = QPoint(x, y);
            }
        }
    }
    QObject::disconnect(connection);
    return found;
}

} // namespace

TEST(SoftwareUpdateController, TheDialogsLinksGoThroughTheOpenerAndReturnPressesOk) {
    // GIVEN a desktop whose opener fails (a stand-in xdg-open on the PATH that counts its runs and
    // exits with 3)
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile script(bin.filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexit 3\n").arg(bin.filePath("runs")).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ":/usr/bin:/bin");
    const auto runs = [&bin] {
        QFile file(bin.filePath("runs"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    const auto log = brivane::test::RecordingLogSink::attach();

    // AND the update dialog as the program shows it, for a release with notes
    auto* checker = new brivane::services::UpdateChecker(QString(), QStringLiteral("1"));
    SoftwareUpdateController controller(checker, {});
    UpdateCheckResult newer{UpdateCheckResult::Kind::updateAvailable, {}, {}};
    newer.item.version = "7";
    newer.item.releaseNotesLink = QUrl("https://notes.example/7.html");
    emit checker->finished(newer);
    QPointer<QWidget> dialog =
        brivane::test::TopLevelWindows::openTitled("A new version of Brivane is available");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    // (it blocks nothing else of the program)
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QLabel* text = labelHolding(dialog, "Release notes");
    ASSERT_NE(text, nullptr);
    const std::optional<QPoint> link = linkPosition(text, "https://notes.example/7.html");
    ASSERT_TRUE(link.has_value()) << "no link under the pointer anywhere in the text";

    // WHEN "Release notes" is clicked
    brivane::test::WidgetMouse::click(text, *link);

    // THEN, once the opener failed, a message names the page, and the log says so
    ASSERT_TRUE(brivane::test::processEventsUntil([] {
        return brivane::test::TopLevelWindows::openTitled("The page could not be opened") != nullptr;
    })) << "no message said that the page could not be opened";
    QWidget* failure = brivane::test::TopLevelWindows::openTitled("The page could not be opened");
    EXPECT_NE(labelHolding(failure, "https://notes.example/7.html"), nullptr);
    EXPECT_EQ(log->linesContaining("Could not open https://notes.example/7.html").size(), 1U);
    failure->close();

    // WHEN Return is pressed in the update dialog
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    QWidget* focused = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog.data();
    QTest::keyClick(focused, Qt::Key_Return);

    // THEN it presses OK: the dialog goes and the page is not opened again
    EXPECT_TRUE(
        brivane::test::processEventsUntil([&dialog] { return dialog == nullptr || !dialog->isVisible(); }));
    brivane::test::processEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(runs(), 1);
    qputenv("PATH", path);
}
