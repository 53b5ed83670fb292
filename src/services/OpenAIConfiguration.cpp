#include "services/OpenAIConfiguration.h"

#include <QtGlobal>

namespace brivane::services {

OpenAIConfiguration OpenAIConfiguration::fromEnvironment() {
    OpenAIConfiguration configuration;
    const QString base = qEnvironmentVariable(kBaseUrlVariable).trimmed();
    if (!base.isEmpty()) {
        configuration.baseUrl = QUrl(base);
    }
    return configuration;
}

QUrl OpenAIConfiguration::chatCompletionsUrl() const {
    QUrl url = baseUrl;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/chat/completions"));
    return url;
}

} // namespace brivane::services
