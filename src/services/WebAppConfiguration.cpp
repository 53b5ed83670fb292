#include "services/WebAppConfiguration.h"

#include "BuildInfo.h"
#include "services/ServiceSetting.h"

namespace brivane::services {

QString WebAppConfiguration::baseUrl() {
    return ServiceSetting::value("BRIVANE_WEB_APP_URL", build::kWebAppUrl);
}

QUrl WebAppConfiguration::archiveUrl() {
    const QString base = baseUrl();
    if (base.isEmpty()) {
        return {};
    }
    // The page is a path below the application's own; its query and fragment (a language, a
    // client-side route) stay where they are.
    QUrl url(base, QUrl::StrictMode);
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/archive"), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty()) {
        return {};
    }
    return url;
}

} // namespace brivane::services
