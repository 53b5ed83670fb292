#pragma once

#include "services/UpdateCheckResult.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace brivane::services {

// "Check for updates...": fetches the update feed, finds its newest release and compares it with
// this build's number. The feed address is BRIVANE_UPDATE_FEED_URL when set (empty: not
// configured), else the build's default. Feeds are fetched over HTTPS only; plain http is allowed
// for this machine's loopback address, where tests serve their feeds.
class UpdateChecker final : public QObject {
    Q_OBJECT
  public:
    static inline constexpr qint64 kMaxFeedBytes = 4 * 1024 * 1024;

    explicit UpdateChecker(QObject* parent = nullptr);
    UpdateChecker(QString feedUrl, QString currentBuild, QObject* parent = nullptr);
    ~UpdateChecker() override;

    static QString configuredFeedUrl();

    QString feedUrl() const { return feedUrl_; }
    QString currentBuild() const { return currentBuild_; }
    bool isChecking() const { return reply_ != nullptr; }

    // Starts one check; finished() follows, also for a feed that is not configured or not allowed.
    // While a check runs, another call starts nothing (the running one answers) and returns false.
    bool check();

    // What a fetched feed means for this build.
    static UpdateCheckResult evaluate(const QByteArray& feed, const QString& currentBuild);

  signals:
    void finished(const brivane::services::UpdateCheckResult& result);

  private:
    void onReplyFinished();
    void finish(UpdateCheckResult result);

    QString feedUrl_;
    QString currentBuild_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
};

} // namespace brivane::services
