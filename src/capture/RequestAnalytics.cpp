#include "capture/RequestAnalytics.h"

#include "account/AuthManager.h"
#include "brivane/logger/Log.h"
#include "platform/AnalyticsClient.h"
#include "capture/RewriteStyle.h"

namespace brivane::capture {

RequestAnalytics::RequestAnalytics(platform::AnalyticsEventLogger& analytics, EmailSource currentEmail)
    : analytics_(analytics), currentEmail_(std::move(currentEmail)) {}

RequestAnalytics::Event RequestAnalytics::eventFor(const OAIPromts& prompt, const QString& email) {
    Event event;
    event.parameters.insert(QStringLiteral("user_name"), email);
    switch (prompt.kind()) {
    case OAIPromts::Kind::Translate:
        event.name = QStringLiteral("event_translate");
        event.parameters.insert(QStringLiteral("language"), prompt.toLang());
        break;
    case OAIPromts::Kind::Rewrite:
        event.name = QStringLiteral("event_rewrite");
        event.parameters.insert(QStringLiteral("style"), rewriteStyleLabel(prompt.style()));
        break;
    case OAIPromts::Kind::Explain:
        event.name = QStringLiteral("event_explain");
        break;
    case OAIPromts::Kind::Answer:
        event.name = QStringLiteral("event_answer");
        break;
    }
    return event;
}

void RequestAnalytics::send(const OAIPromts& prompt, const std::optional<QString>& email,
                            platform::AnalyticsEventLogger& analytics) {
    if (!email) {
        logger::log("Unable to send event to analytics. User is not authenticated or email is unavailable.",
                    logger::Level::warn);
        return;
    }
    const Event event = eventFor(prompt, *email);
    analytics.logEvent(event.name, event.parameters);
}

void RequestAnalytics::logEvent(const OAIPromts& prompt) {
    send(prompt, currentEmail_ ? currentEmail_() : std::nullopt, analytics_);
}

RequestAnalytics& RequestAnalytics::shared() {
    static RequestAnalytics analytics(platform::AnalyticsClient::shared(), []() -> std::optional<QString> {
        if (const auto user = account::AuthManager::shared().currentUser()) {
            return user->email;
        }
        return std::nullopt;
    });
    return analytics;
}

void logEvent(const OAIPromts& prompt) { RequestAnalytics::shared().logEvent(prompt); }

} // namespace brivane::capture
