/*
 * Turns each answer request into one usage-analytics event and hands it to the analytics logger.
 * logEvent asks the injected e-mail source for the signed-in user's address, and send drops the
 * event with a warning when there is none. eventFor builds the event's name from the action's kind
 * and fills its parameters. eventFor and send are static, so callers can build or send an event
 * without an instance.
 */
#include "capture/RequestAnalytics.h"

#include "actions/RewriteStyle.h"
#include "brivane/logger/Log.h"

namespace brivane::capture {

RequestAnalytics::RequestAnalytics(services::AnalyticsEventLogger& analytics, EmailSource currentEmail)
    : analytics_(analytics), currentEmail_(std::move(currentEmail)) {}

// Every event carries "user_name". The switch then names the event after the kind, and only
// Translate and Rewrite add a second parameter: the target language, or the style's label from
// rewriteStyleLabel.
RequestAnalytics::Event RequestAnalytics::eventFor(const actions::CaptureAction& prompt,
                                                   const QString& email) {
    Event event;
    event.parameters.insert(QStringLiteral("user_name"), email);
    switch (prompt.kind()) {
    case actions::CaptureAction::Kind::Translate:
        event.name = QStringLiteral("event_translate");
        event.parameters.insert(QStringLiteral("language"), prompt.toLang());
        break;
    case actions::CaptureAction::Kind::Rewrite:
        event.name = QStringLiteral("event_rewrite");
        event.parameters.insert(QStringLiteral("style"), actions::rewriteStyleLabel(prompt.style()));
        break;
    case actions::CaptureAction::Kind::Explain:
        event.name = QStringLiteral("event_explain");
        break;
    case actions::CaptureAction::Kind::Answer:
        event.name = QStringLiteral("event_answer");
        break;
    }
    return event;
}

void RequestAnalytics::send(const actions::CaptureAction& prompt, const std::optional<QString>& email,
                            services::AnalyticsEventLogger& analytics) {
    // A missing e-mail stops here, before any event is built; an empty but present e-mail is still
    // sent.
    if (!email) {
        logger::log("Unable to send event to analytics. User is not authenticated or email is unavailable.",
                    logger::Level::warn);
        return;
    }
    const Event event = eventFor(prompt, *email);
    analytics.logEvent(event.name, event.parameters);
}

void RequestAnalytics::logEvent(const actions::CaptureAction& prompt) {
    // An empty EmailSource function counts as "no e-mail", so it takes the warning path rather
    // than throwing std::bad_function_call.
    send(prompt, currentEmail_ ? currentEmail_() : std::nullopt, analytics_);
}

} // namespace brivane::capture
