#pragma once

#include <QUrl>

#include <chrono>

namespace brivane::services {

// Where chat requests go and how long a silent connection is given.
struct OpenAIConfiguration {
    static constexpr const char* kBaseUrlVariable = "BRIVANE_OPENAI_BASE_URL";
    static constexpr const char* kDefaultBaseUrl = "https://api.openai.com/v1";
    static constexpr std::chrono::milliseconds kDefaultIdleTimeout{60'000};
    // Far more than the longest answer with its event framing; a service sending more is cut off.
    static constexpr qint64 kDefaultMaxStreamBytes = 32 * 1024 * 1024;

    QUrl baseUrl{QString::fromLatin1(kDefaultBaseUrl)};
    // No bytes for this long ends the request with a time-out error.
    std::chrono::milliseconds idleTimeout = kDefaultIdleTimeout;
    // More bytes than this in one answer (stream or error body) ends it with an error.
    qint64 maxStreamBytes = kDefaultMaxStreamBytes;

    // The base URL from BRIVANE_OPENAI_BASE_URL when set (empty: the chat service is off), else the
    // public API.
    static OpenAIConfiguration fromEnvironment();

    // The base URL with "/chat/completions" added to its path.
    QUrl chatCompletionsUrl() const;
};

} // namespace brivane::services
