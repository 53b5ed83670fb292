#include "services/SupabaseConfig.h"

#include "BuildInfo.h"

namespace brivane::services {

namespace {

QString valueOf(const char* variable, const char* buildDefault) {
    if (qEnvironmentVariableIsSet(variable)) {
        return qEnvironmentVariable(variable).trimmed();
    }
    return QString::fromUtf8(buildDefault).trimmed();
}

} // namespace

SupabaseConfig SupabaseConfig::fromEnvironment() {
    SupabaseConfig config;
    config.url = valueOf("BRIVANE_SUPABASE_URL", build::kSupabaseUrl);
    config.anonKey = valueOf("BRIVANE_SUPABASE_ANON_KEY", build::kSupabaseAnonKey);
    return config;
}

bool SupabaseConfig::isConfigured() const {
    if (url.isEmpty() || anonKey.isEmpty()) {
        return false;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() &&
           (parsed.scheme() == QLatin1String("https") || parsed.scheme() == QLatin1String("http")) &&
           !parsed.host().isEmpty();
}

QString SupabaseConfig::projectRef() const {
    return QUrl(url).host().section(QLatin1Char('.'), 0, 0);
}

QString SupabaseConfig::sessionItemName() const {
    return QStringLiteral("sb-%1-auth-token").arg(projectRef());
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
