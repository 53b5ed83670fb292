#pragma once

#include <QString>
#include <QUrl>

namespace brivane::services {

// The Measurement Protocol stream that events go to. Empty id or secret: analytics is off.
struct AnalyticsConfiguration {
    static constexpr const char* kAppIdVariable = "BRIVANE_ANALYTICS_APP_ID";
    static constexpr const char* kApiSecretVariable = "BRIVANE_ANALYTICS_API_SECRET";
    static constexpr const char* kDefaultEndpoint = "https://www.google-analytics.com/mp/collect";

    QString appId;
    QString apiSecret;
    QUrl endpoint{QString::fromLatin1(kDefaultEndpoint)};

    bool isConfigured() const { return !appId.isEmpty() && !apiSecret.isEmpty(); }

    // The environment's values where set (an empty one switches analytics off), else the build's.
    static AnalyticsConfiguration fromEnvironment();

    // The endpoint with "firebase_app_id" and "api_secret" in its query. Holds the secret: never log it.
    QUrl collectUrl() const;
};

} // namespace brivane::services
