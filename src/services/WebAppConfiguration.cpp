#include "services/WebAppConfiguration.h"

#include "BuildInfo.h"
#include "services/ServiceSetting.h"

namespace brivane::services {

QString WebAppConfiguration::baseUrl() {
    return ServiceSetting::value("BRIVANE_WEB_APP_URL", build::kWebAppUrl);
}

QUrl WebAppConfiguration::archiveUrl() {
    QString base = baseUrl();
    if (base.isEmpty()) {
        return {};
    }
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    const QUrl url(base + QStringLiteral("/archive"), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty()) {
        return {};
    }
    return url;
}

} // namespace brivane::services
