#pragma once

#include <QUrl>

#include <chrono>

namespace brivane::services {

// Where chat requests go and how long a silent connection is given.
struct OpenAIConfiguration {
    static constexpr const char* kBaseUrlVariable = "BRIVANE_OPENAI_BASE_URL";
    static constexpr const char* kDefaultBaseUrl = "https://api.openai.com/v1";
    static constexpr std::chrono::milliseconds kDefaultIdleTimeout{60'000};

    QUrl baseUrl{QString::fromLatin1(kDefaultBaseUrl)};
    // No bytes for this long ends the request with a time-out error.
    std::chrono::milliseconds idleTimeout = kDefaultIdleTimeout;

    // The base URL from BRIVANE_OPENAI_BASE_URL when set and not empty, else the public API.
    static OpenAIConfiguration fromEnvironment();

    // The base URL with "/chat/completions" added to its path.
    QUrl chatCompletionsUrl() const;
};

} // namespace brivane::services
