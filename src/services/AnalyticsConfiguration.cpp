#include "services/AnalyticsConfiguration.h"

#include "BuildInfo.h"

#include <QUrlQuery>
#include <QtGlobal>

namespace brivane::services {

namespace {
QString environmentOr(const char* variable, const char* buildValue) {
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? QString::fromUtf8(buildValue) : value;
}
} // namespace

AnalyticsConfiguration AnalyticsConfiguration::fromEnvironment() {
    AnalyticsConfiguration configuration;
    configuration.appId = environmentOr(kAppIdVariable, build::kAnalyticsAppId);
    configuration.apiSecret = environmentOr(kApiSecretVariable, build::kAnalyticsApiSecret);
    return configuration;
}

QUrl AnalyticsConfiguration::collectUrl() const {
    QUrl url = endpoint;
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("firebase_app_id"),
                       QString::fromLatin1(QUrl::toPercentEncoding(appId)));
    query.addQueryItem(QStringLiteral("api_secret"), QString::fromLatin1(QUrl::toPercentEncoding(apiSecret)));
    url.setQuery(query);
    return url;
}

} // namespace brivane::services
