/*
 * Turns update-check results into a title and a rich-text message and shows them. The controller
 * owns the checker; each result arrives through finished, present formats it with title and text,
 * and the presenter shows it. Without a given presenter, one message window is made on first use,
 * and its links are opened through opener_.
 */
#include "app/SoftwareUpdateController.h"

#include "BuildInfo.h"
#include "ui/MessageWindow.h"

namespace brivane::app {

using services::UpdateCheckResult;

SoftwareUpdateController::SoftwareUpdateController(QObject* parent)
    : SoftwareUpdateController(new services::UpdateChecker(), {}, parent) {}

SoftwareUpdateController::SoftwareUpdateController(services::UpdateChecker* checker, Presenter presenter,
                                                   QObject* parent)
    : QObject(parent), checker_(checker), presenter_(std::move(presenter)) {
    // Reparenting makes the controller own the checker and delete it along with itself.
    checker_->setParent(this);
    if (!presenter_) {
        presenter_ = [this](const QString& title, const QString& text) {
            // One dialog at a time: a second check replaces the text of the open one.
            if (!dialog_) {
                dialog_ = new ui::MessageWindow(Qt::RichText);
                connect(dialog_, &ui::MessageWindow::linkActivated, this,
                        [this](const QUrl& url) { opener_.open(url); });
            }
            dialog_->present(title, text);
        };
    }
    // Every finished signal of the checker is shown, whoever started the check.
    connect(checker_, &services::UpdateChecker::finished, this, &SoftwareUpdateController::present);
}

void SoftwareUpdateController::checkForUpdates() {
    // A check already under way answers for this request too.
    checker_->check();
}

void SoftwareUpdateController::present(const UpdateCheckResult& result) {
    // The checker has logged a failure already.
    presenter_(title(result), text(result));
}

QString SoftwareUpdateController::title(const UpdateCheckResult& result) {
    switch (result.kind) {
    case UpdateCheckResult::Kind::updateAvailable:
        return QStringLiteral("A new version of Brivane is available");
    case UpdateCheckResult::Kind::upToDate:
        return QStringLiteral("You're up to date");
    case UpdateCheckResult::Kind::notConfigured:
        return QStringLiteral("Updates are not configured");
    case UpdateCheckResult::Kind::failed:
        return QStringLiteral("Update check failed");
    }
    // Reached only for a kind outside the four cases; the title is then empty.
    return {};
}

QString SoftwareUpdateController::text(const UpdateCheckResult& result) {
    // The version this build carries, used in both the update and the up-to-date text.
    const QString current = QString::fromLatin1(build::kVersion);
    switch (result.kind) {
    case UpdateCheckResult::Kind::updateAvailable: {
        // Each inserted value is HTML-escaped because the window shows rich text: a version
        // containing '<' stays literal text.
        QString text = QStringLiteral("Brivane %1 is available; you have %2.")
                           .arg(result.item.displayVersion().toHtmlEscaped(), current.toHtmlEscaped());
        // A link reads as the host it leads to: its own text could claim anything.
        if (result.item.releaseNotesLink.isValid()) {
            // The href drops any user name and password from the URL, and the visible text is only
            // the host, so a link to host h reads "Release notes (h)".
            text += QStringLiteral("<br><a href=\"%1\">Release notes (%2)</a>")
                        .arg(result.item.releaseNotesLink.toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo)
                                 .toHtmlEscaped(),
                             result.item.releaseNotesLink.host().toHtmlEscaped());
        }
        // An invalid download URL leaves this line out, so the text may end after the version
        // sentence.
        if (result.item.downloadUrl.isValid()) {
            text += QStringLiteral("<br>Download: <a href=\"%1\">%2</a>")
                        .arg(result.item.downloadUrl.toString(QUrl::FullyEncoded | QUrl::RemoveUserInfo)
                                 .toHtmlEscaped(),
                             result.item.downloadUrl.host().toHtmlEscaped());
        }
        return text;
    }
    case UpdateCheckResult::Kind::upToDate:
        return QStringLiteral("Brivane %1 is the newest version available.").arg(current.toHtmlEscaped());
    case UpdateCheckResult::Kind::notConfigured:
        return QStringLiteral("No update feed is configured for this copy of Brivane "
                              "(set BRIVANE_UPDATE_FEED_URL).");
    case UpdateCheckResult::Kind::failed:
        // The checker's message is a whole sentence that already says what failed.
        return result.message.toHtmlEscaped();
    }
    return {};
}

} // namespace brivane::app
