/*
 * Builds the analytics stream settings from environment variables or build constants, and forms
 * the collect URL with the id and secret as query items.
 */
#include "services/AnalyticsConfiguration.h"

#include "BuildInfo.h"
#include "services/ServiceSetting.h"

#include <QUrlQuery>
#include <QtGlobal>

namespace brivane::services {

AnalyticsConfiguration AnalyticsConfiguration::fromEnvironment() {
    AnalyticsConfiguration configuration;
    configuration.appId = ServiceSetting::value(kAppIdVariable, build::kAnalyticsAppId);
    configuration.apiSecret = ServiceSetting::value(kApiSecretVariable, build::kAnalyticsApiSecret);
    return configuration;
}

QUrl AnalyticsConfiguration::collectUrl() const {
    QUrl url = endpoint;
    QUrlQuery query(url);
    // The values are percent-encoded first, so characters such as '&' or '=' in them stay inside
    // their own item.
    query.addQueryItem(QStringLiteral("firebase_app_id"),
                       QString::fromLatin1(QUrl::toPercentEncoding(appId)));
    query.addQueryItem(QStringLiteral("api_secret"), QString::fromLatin1(QUrl::toPercentEncoding(apiSecret)));
    url.setQuery(query);
    return url;
}

} // namespace brivane::services
