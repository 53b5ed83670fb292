#pragma once

#include "services/AnalyticsConfiguration.h"
#include "services/AnalyticsEventLogger.h"

#include <QByteArray>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace brivane::services {

// Usage analytics over the GA4 Measurement Protocol for an app stream: each event is posted on
// its own, fire and forget. Without an app id and secret events are dropped with a debug line.
// The app instance id is made once and kept in the user defaults.
class AnalyticsClient final : public QObject, public AnalyticsEventLogger {
  public:
    static constexpr const char* kInstanceIdKey = "AnalyticsAppInstanceId";
    static constexpr int kMaxNameLength = 40;
    static constexpr int kMaxValueLength = 100;
    static constexpr int kMaxParameters = 25;

    explicit AnalyticsClient(AnalyticsConfiguration configuration, QObject* parent = nullptr);
    ~AnalyticsClient() override;

    bool isConfigured() const { return configuration_.isConfigured(); }

    // Safe from any thread; the post leaves from the client's thread.
    void logEvent(const QString& name, const QVariantMap& parameters) override;

    // The request body for one event, or none when the event cannot be sent (bad name).
    static std::optional<QByteArray> eventBody(const QString& appInstanceId, const QString& name,
                                               const QVariantMap& parameters);
    // The stored id, or a new one of 32 lower-case hex digits that is stored first.
    static QString appInstanceId(QSettings& settings);

  private:
    void post(const QString& name, const QVariantMap& parameters);

    AnalyticsConfiguration configuration_;
    QNetworkAccessManager* network_ = nullptr;
    QString instanceId_;
};

} // namespace brivane::services
