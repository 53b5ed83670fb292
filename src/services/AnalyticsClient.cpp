/*
 * Sends usage events as JSON to the configured collect URL, one POST per event. logEvent drops
 * events while the configuration lacks an id or secret, and otherwise moves the work onto the
 * client's thread. post loads the instance id from the user defaults on first use, builds the body
 * with eventBody, and creates the network manager lazily. Replies are only logged at debug level
 * and then deleted, so a failed send never reaches the caller.
 */
#include "services/AnalyticsClient.h"

#include "brivane/logger/Log.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

namespace brivane::services {

namespace {
bool isInstanceId(const QString& text) {
    // Static so the pattern is compiled once. The anchors require the whole text to be exactly 32
    // lower-case hex digits.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    return pattern.match(text).hasMatch();
}
} // namespace

AnalyticsClient::AnalyticsClient(AnalyticsConfiguration configuration, QObject* parent)
    : QObject(parent), configuration_(std::move(configuration)) {}

AnalyticsClient::~AnalyticsClient() = default;

void AnalyticsClient::logEvent(const QString& name, const QVariantMap& parameters) {
    if (!configuration_.isConfigured()) {
        logger::log("Analytics is not configured; event " + name.toStdString() + " dropped.",
                    logger::Level::debug);
        return;
    }
    // The network manager is a child of this object, so calls from other threads are queued onto
    // its thread. The name and parameters are copied into the lambda.
    if (QThread::currentThread() == thread()) {
        post(name, parameters);
    } else {
        QMetaObject::invokeMethod(
            this, [this, name, parameters] { post(name, parameters); }, Qt::QueuedConnection);
    }
}

std::optional<QByteArray> AnalyticsClient::eventBody(const QString& appInstanceId, const QString& name,
                                                     const QVariantMap& parameters) {
    // For example, a 41-character name gives no body, and neither does an empty name.
    if (name.isEmpty() || name.size() > kMaxNameLength) {
        return std::nullopt;
    }
    QJsonObject params;
    int count = 0;
    // QVariantMap iterates in key order, so with 30 parameters the 25 alphabetically first are
    // sent and the rest are dropped. Each value is sent as its string form.
    for (auto it = parameters.cbegin(); it != parameters.cend() && count < kMaxParameters; ++it, ++count) {
        // The service drops values over its limit; a shortened value still counts the event.
        params.insert(it.key(), it.value().toString().left(kMaxValueLength));
    }
    const QJsonObject event{{QStringLiteral("name"), name}, {QStringLiteral("params"), params}};
    const QJsonObject body{{QStringLiteral("app_instance_id"), appInstanceId},
                           {QStringLiteral("events"), QJsonArray{event}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString AnalyticsClient::appInstanceId(QSettings& settings) {
    const QString stored = settings.value(QString::fromLatin1(kInstanceIdKey)).toString();
    // A stored value that is not exactly 32 lower-case hex digits is replaced by a new one.
    if (isInstanceId(stored)) {
        return stored;
    }
    const QString made = QUuid::createUuid().toString(QUuid::Id128);
    settings.setValue(QString::fromLatin1(kInstanceIdKey), made);
    // Synced at once so the new id is written even if the program stops soon after.
    settings.sync();
    return made;
}

void AnalyticsClient::post(const QString& name, const QVariantMap& parameters) {
    if (instanceId_.isEmpty()) {
        // Read only on the first post, then kept in instanceId_.
        instanceId_ = appInstanceId(*platform::UserDefaults::open());
    }
    const std::optional<QByteArray> body = eventBody(instanceId_, name, parameters);
    if (!body) {
        logger::log("Analytics event name is not valid; event " + name.toStdString() + " dropped.",
                    logger::Level::debug);
        return;
    }
    if (network_ == nullptr) {
        network_ = new QNetworkAccessManager(this);
    }
    QNetworkRequest request(configuration_.collectUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(60'000);
    QNetworkReply* reply = network_->post(request, *body);
    // Only the reply and the event name are captured. The status is 0 when no HTTP answer came,
    // and that also counts as not accepted.
    connect(reply, &QNetworkReply::finished, this, [reply, name] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            // The URL carries the secret: name the event and the status only.
            logger::log("Analytics event " + name.toStdString() + " was not accepted (status " +
                            std::to_string(status) + ").",
                        logger::Level::debug);
        }
        reply->deleteLater();
    });
}

} // namespace brivane::services
