/*
 * Reads the backend address and key and judges whether they may be used. It also derives from the
 * address the session item name, the issuer string and the request endpoints.
 */
#include "services/SupabaseConfig.h"

#include "BuildInfo.h"
#include "services/HeaderValue.h"
#include "services/ServiceAddress.h"
#include "services/ServiceSetting.h"

namespace brivane::services {

SupabaseConfig SupabaseConfig::fromEnvironment() {
    SupabaseConfig config;
    config.url = ServiceSetting::value("BRIVANE_SUPABASE_URL", build::kSupabaseUrl);
    config.anonKey = ServiceSetting::value("BRIVANE_SUPABASE_ANON_KEY", build::kSupabaseAnonKey);
    return config;
}

bool SupabaseConfig::isConfigured() const {
    // keyProblem accepts an empty key, so emptiness is checked separately.
    return !url.isEmpty() && !anonKey.isEmpty() && addressProblem().isEmpty() && keyProblem().isEmpty();
}

QString SupabaseConfig::keyProblem() const {
    if (anonKey.isEmpty() || HeaderValue::isSendable(anonKey)) {
        return {};
    }
    return QStringLiteral(
        "The hosted backend key (BRIVANE_SUPABASE_ANON_KEY) contains a line break, a blank or "
        "another character that cannot be sent in a request header; nothing was sent. "
        "Set the key again.");
}

QString SupabaseConfig::addressProblem() const {
    // StrictMode makes a malformed address invalid, so problem() reports it instead of accepting a
    // tolerant repair.
    return ServiceAddress::problem(QUrl(url, QUrl::StrictMode), QStringLiteral("The hosted backend address"));
}

QString SupabaseConfig::projectRef() const {
    return QUrl(url).host().section(QLatin1Char('.'), 0, 0);
}

QString SupabaseConfig::sessionItemName() const {
    return QStringLiteral("sb-%1-auth-token").arg(projectRef());
}

QString SupabaseConfig::sessionIssuer() const {
    return issuerOf(QUrl(url));
}

QString SupabaseConfig::issuerOf(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    QString path = address.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    QUrl issuer;
    issuer.setScheme(scheme);
    issuer.setHost(address.host().toLower());
    issuer.setPort(address.port(scheme == QLatin1String("https") ? 443 : 80));
    issuer.setPath(path);
    return issuer.toString(QUrl::FullyEncoded);
}

QUrl SupabaseConfig::endpoint(const QString& path, const QString& query) const {
    QUrl result(url);
    QString base = result.path();
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    result.setPath(base + path, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        result.setQuery(query);
    }
    return result;
}

} // namespace brivane::services
