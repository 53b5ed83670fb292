#pragma once

#include "actions/CaptureAction.h"
#include "capture/RequestEventSink.h"
#include "services/AnalyticsEventLogger.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace brivane::capture {

// The usage event of one answer request: named after the action, with the user's e-mail and, for
// a translation or a rewrite, the language or the tone's label.
class RequestAnalytics final : public RequestEventSink {
  public:
    struct Event {
        QString name;
        QVariantMap parameters;
        friend bool operator==(const Event&, const Event&) = default;
    };

    // Answers the signed-in user's e-mail, or none when nobody (or nobody with an e-mail) is signed in.
    using EmailSource = std::function<std::optional<QString>()>;

    RequestAnalytics(services::AnalyticsEventLogger& analytics, EmailSource currentEmail);

    // The event for the action and the user's e-mail (sent as it is, even empty).
    static Event eventFor(const actions::CaptureAction& prompt, const QString& email);

    // Sends the event, or logs a warning and sends nothing when there is no e-mail.
    static void send(const actions::CaptureAction& prompt, const std::optional<QString>& email,
                     services::AnalyticsEventLogger& analytics);

    void logEvent(const actions::CaptureAction& prompt) override;

  private:
    services::AnalyticsEventLogger& analytics_;
    EmailSource currentEmail_;
};

} // namespace brivane::capture
