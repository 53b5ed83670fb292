/*
 * Decides whether an address may receive secrets and how it is shown. problem checks validity and
 * scheme, using isLoopback to allow plain http only to this machine. shown strips user info, query
 * and fragment for messages.
 */
#include "services/ServiceAddress.h"

#include <QHostAddress>

namespace brivane::services {

bool ServiceAddress::isLoopback(const QUrl& url) {
    const QString host = url.host();
    // "LOCALHOST" matches without a lookup. Any other name does not parse as an IP address, so it
    // is not loopback.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString ServiceAddress::problem(const QUrl& url, const QString& what) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return QStringLiteral("%1 is not a valid https address: %2").arg(what, shown(url));
    }
    if (scheme == QLatin1String("http") && !isLoopback(url)) {
        return QStringLiteral(
                   "%1 must use https; plain http is allowed only for this machine (localhost): %2")
            .arg(what, shown(url));
    }
    return {};
}

QString ServiceAddress::shown(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace brivane::services
