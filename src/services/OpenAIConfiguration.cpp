/*
 * Builds the chat service settings from the environment and derives the request address from the
 * base URL.
 */
#include "services/OpenAIConfiguration.h"

#include "services/ServiceSetting.h"

namespace brivane::services {

OpenAIConfiguration OpenAIConfiguration::fromEnvironment() {
    OpenAIConfiguration configuration;
    configuration.baseUrl = QUrl(ServiceSetting::value(kBaseUrlVariable, kDefaultBaseUrl));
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
