/*
 * Fetches an update feed over HTTPS and reports the outcome through the finished signal. check
 * validates the address and starts one request, guarding size and redirects while it runs.
 * onReplyFinished sorts the reply into an outcome, and evaluate compares the feed's newest item
 * with this build. finish logs failures and emits the result. Only one request runs at a time,
 * tracked by reply_, and every outcome, even one decided before any request, arrives from the
 * event loop after check returns.
 */
#include "services/UpdateChecker.h"

#include "BuildInfo.h"
#include "brivane/logger/Log.h"
#include "services/AppcastParser.h"
#include "services/PrintableText.h"
#include "services/ServiceAddress.h"
#include "services/ServiceSetting.h"
#include "services/VersionComparator.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace brivane::services {

namespace {

constexpr int kTransferTimeoutMs = 30'000;

// Nothing when the address may be fetched (the rule every service address follows), else why not.
QString refusal(const QUrl& url, const QString& text) {
    // ServiceAddress::problem alone decides. The messages only separate a malformed or hostless
    // address from every other refusal, which is reported as not HTTPS.
    if (ServiceAddress::problem(url, QString()).isEmpty()) {
        return {};
    }
    if (!url.isValid() || url.host().isEmpty()) {
        return QStringLiteral("The update feed address is not valid: %1")
            .arg(url.isValid() ? ServiceAddress::shown(url) : text);
    }
    // Shown and logged without credentials or query, which may carry a token.
    return QStringLiteral("The update feed must be fetched over HTTPS: %1").arg(ServiceAddress::shown(url));
}

} // namespace

UpdateChecker::UpdateChecker(QObject* parent)
    : UpdateChecker(configuredFeedUrl(), QString::fromLatin1(build::kBuildNumber), parent) {}

UpdateChecker::UpdateChecker(QString feedUrl, QString currentBuild, QObject* parent)
    : QObject(parent), feedUrl_(std::move(feedUrl).trimmed()), currentBuild_(std::move(currentBuild)),
      network_(nullptr) {}

UpdateChecker::~UpdateChecker() {
    if (reply_) {
        // Disconnecting first keeps the finished signal that abort() raises from reaching
        // onReplyFinished on an object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

QString UpdateChecker::configuredFeedUrl() {
    return ServiceSetting::value("BRIVANE_UPDATE_FEED_URL", build::kUpdateFeedUrl);
}

bool UpdateChecker::check() {
    // A check while one runs returns false and starts nothing; the running one still emits
    // finished.
    if (reply_) {
        return false;
    }
    if (feedUrl_.isEmpty()) {
        // Answered from the event loop like every other outcome, so callers connect after check().
        QTimer::singleShot(0, this, [this] {
            finish({UpdateCheckResult::Kind::notConfigured,
                    {},
                    QStringLiteral("No update feed is configured (BRIVANE_UPDATE_FEED_URL).")});
        });
        return true;
    }
    const QUrl url(feedUrl_, QUrl::StrictMode);
    if (const QString why = refusal(url, feedUrl_); !why.isEmpty()) {
        QTimer::singleShot(0, this, [this, why] { finish({UpdateCheckResult::Kind::failed, {}, why}); });
        return true;
    }

    QNetworkRequest request(url);
    // A transfer that stalls for 30 seconds is aborted and ends as an ordinary network error.
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setHeader(
        QNetworkRequest::UserAgentHeader,
        QStringLiteral("Brivane/%1 (build %2)").arg(QLatin1String(build::kVersion), currentBuild_));
    request.setRawHeader("Accept", "application/rss+xml, application/xml, text/xml");
    if (network_ == nullptr) {
        // Made at the first check: most runs never check, and a network manager is not free.
        network_ = new QNetworkAccessManager(this);
        // Each redirect must lead to an address that could be fetched directly (see refusal()).
        network_->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // received counts bytes so far; past kMaxFeedBytes the transfer is aborted and tagged, so
        // the finished handler reports it as too large rather than as a network failure.
        if (received > kMaxFeedBytes && reply_) {
            reply_->setProperty("tooLarge", true);
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (!reply_) {
            return;
        }
        if (refusal(target, target.toString()).isEmpty()) {
            // Under UserVerifiedRedirectPolicy the redirect waits for this signal; a target
            // refusal() rejects is aborted and tagged instead, so nothing from it is read.
            emit reply_->redirectAllowed();
        } else {
            reply_->setProperty("refusedRedirect", true);
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &UpdateChecker::onReplyFinished);
    return true;
}

void UpdateChecker::onReplyFinished() {
    QNetworkReply* reply = reply_;
    // reply_ is cleared first so a new check() can start, and a finish arriving when nothing is
    // tracked is ignored.
    reply_ = nullptr;
    if (!reply) {
        return;
    }
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    // Order matters: an abort for size or redirect also leaves a network error, so those tags are
    // tested before the status and error branches.
    if (reply->property("tooLarge").toBool() || body.size() > kMaxFeedBytes) {
        finish({UpdateCheckResult::Kind::failed,
                {},
                QStringLiteral("The update feed is larger than %1 MB.").arg(kMaxFeedBytes / (1024 * 1024))});
    } else if (reply->property("refusedRedirect").toBool() ||
               reply->error() == QNetworkReply::InsecureRedirectError) {
        finish({UpdateCheckResult::Kind::failed,
                {},
                QStringLiteral("The update feed was redirected away from HTTPS; nothing was read.")});
    } else if (status != 0 && status != 200) {
        const QString reason =
            PrintableText::of(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        finish({UpdateCheckResult::Kind::failed,
                {},
                QStringLiteral("The update server answered %1%2.")
                    .arg(status)
                    .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason))});
    } else if (reply->error() != QNetworkReply::NoError) {
        // Qt's text names the address; shown without credentials or query.
        QString why = PrintableText::of(reply->errorString());
        why.replace(reply->url().toString(), reply->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        finish({UpdateCheckResult::Kind::failed,
                {},
                QStringLiteral("The update feed could not be fetched: %1").arg(why)});
    } else {
        finish(evaluate(body, currentBuild_));
    }
}

UpdateCheckResult UpdateChecker::evaluate(const QByteArray& feed, const QString& currentBuild) {
    AppcastParser::Result parsed = AppcastParser::parse(feed);
    if (!parsed.error.isEmpty()) {
        return {UpdateCheckResult::Kind::failed, {}, parsed.error};
    }
    const std::optional<AppcastItem> newest = AppcastParser::newest(parsed.items);
    // Only a strictly newer version counts. An equal or older newest item, or an empty feed, gives
    // upToDate, with a default item when the feed has none.
    if (newest && VersionComparator::compare(newest->version, currentBuild) > 0) {
        return {UpdateCheckResult::Kind::updateAvailable, *newest,
                QStringLiteral("Brivane %1 is available.").arg(newest->displayVersion())};
    }
    return {UpdateCheckResult::Kind::upToDate, newest.value_or(AppcastItem{}),
            QStringLiteral("Brivane is up to date.")};
}

void UpdateChecker::finish(UpdateCheckResult result) {
    // Failures are logged as errors and notConfigured as information; the other outcomes are
    // emitted without a log line.
    if (result.kind == UpdateCheckResult::Kind::failed) {
        logger::log("Update check failed: " + result.message.toStdString(), logger::Level::error);
    } else if (result.kind == UpdateCheckResult::Kind::notConfigured) {
        logger::log(result.message.toStdString(), logger::Level::info);
    }
    emit finished(result);
}

} // namespace brivane::services
