#include "capture/RequestAnalytics.h"

#include "support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <vector>

using brivane::actions::CaptureAction;
using brivane::actions::RewriteStyle;
using brivane::capture::RequestAnalytics;

namespace {

class RecordingAnalytics final : public brivane::services::AnalyticsEventLogger {
  public:
    void logEvent(const QString& name, const QVariantMap& parameters) override {
        events.push_back({name, parameters});
    }
    std::vector<RequestAnalytics::Event> events;
};

constexpr const char* kWarning =
    "Unable to send event to analytics. User is not authenticated or email is unavailable.";

struct EventCase {
    const char* name;
    CaptureAction prompt;
    RequestAnalytics::Event expected;
};

class EventTable : public ::testing::TestWithParam<EventCase> {};

const QString kEmail = QStringLiteral("ada@example.com");

} // namespace

TEST_P(EventTable, SendsOneEventWithTheActionsParameters) {
    // GIVEN a signed-in user with an e-mail address
    const EventCase& c = GetParam();
    RecordingAnalytics analytics;
    RequestAnalytics events(analytics, [] { return std::optional<QString>(kEmail); });

    // WHEN a request of the action is counted
    events.logEvent(c.prompt);

    // THEN exactly one event with exactly the expected parameters was logged
    ASSERT_EQ(analytics.events.size(), 1U);
    EXPECT_EQ(analytics.events.front().name, c.expected.name);
    EXPECT_EQ(analytics.events.front().parameters, c.expected.parameters);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, EventTable,
    ::testing::Values(EventCase{"explain",
                                CaptureAction::Explain(),
                                {QStringLiteral("event_explain"), {{QStringLiteral("user_name"), kEmail}}}},
                      EventCase{"answer",
                                CaptureAction::Answer(),
                                {QStringLiteral("event_answer"), {{QStringLiteral("user_name"), kEmail}}}},
                      EventCase{"translate",
                                CaptureAction::Translate(QStringLiteral(" English")),
                                {QStringLiteral("event_translate"),
                                 {{QStringLiteral("user_name"), kEmail},
                                  {QStringLiteral("language"), QStringLiteral(" English")}}}},
                      EventCase{"rewrite_academic",
                                CaptureAction::Rewrite(RewriteStyle::academic),
                                {QStringLiteral("event_rewrite"),
                                 {{QStringLiteral("user_name"), kEmail},
                                  {QStringLiteral("style"), QStringLiteral("\U0001F4DA Academic")}}}},
                      EventCase{"rewrite_formal",
                                CaptureAction::Rewrite(RewriteStyle::formal),
                                {QStringLiteral("event_rewrite"),
                                 {{QStringLiteral("user_name"), kEmail},
                                  {QStringLiteral("style"), QStringLiteral("\U0001F3DB\uFE0F Formal")}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestAnalytics, AnEmptyAddressIsSentAsItIs) {
    // GIVEN a signed-in user whose address is empty
    RecordingAnalytics analytics;

    // WHEN a request is counted
    RequestAnalytics::send(CaptureAction::Explain(), QString(), analytics);

    // THEN the event goes out with an empty user name
    ASSERT_EQ(analytics.events.size(), 1U);
    EXPECT_EQ(analytics.events.front().parameters.value(QStringLiteral("user_name")), QVariant(QString()));
}

TEST(RequestAnalytics, WithoutAnAddressSendsNothingAndWarnsOncePerRequest) {
    // GIVEN nobody signed in (or a user without an address), and a sink that records warnings
    auto recorded = brivane::test::RecordingLogSink::attach();
    RecordingAnalytics analytics;
    RequestAnalytics events(analytics, [] { return std::optional<QString>(); });

    // WHEN two requests are counted
    events.logEvent(CaptureAction::Translate(QStringLiteral(" English")));
    events.logEvent(CaptureAction::Answer());

    // THEN no event was sent and the warning was logged once per request, at warn level
    EXPECT_TRUE(analytics.events.empty());
    const auto lines = recorded->lines();
    int warnings = 0;
    for (const auto& [line, level] : lines) {
        if (line.find(kWarning) != std::string::npos) {
            EXPECT_EQ(level, brivane::logger::Level::warn);
            ++warnings;
        }
    }
    EXPECT_EQ(warnings, 2);
}

TEST(RequestAnalytics, EveryCountedRequestSendsOneMoreEvent) {
    // GIVEN a signed-in user
    RecordingAnalytics analytics;
    RequestAnalytics events(analytics, [] { return std::optional<QString>(kEmail); });

    // WHEN the same action is counted three times (first request and two retries)
    for (int i = 0; i < 3; ++i) {
        events.logEvent(CaptureAction::Explain());
    }

    // THEN three events were sent
    EXPECT_EQ(analytics.events.size(), 3U);
}
