// Every outside service reads its settings the same way: the environment over the build, and a set
// but empty variable switches the service off.
#include "services/AnalyticsConfiguration.h"
#include "services/OpenAIConfiguration.h"
#include "services/ServiceAddress.h"
#include "services/ServiceSetting.h"
#include "services/SupabaseConfig.h"
#include "services/UpdateChecker.h"
#include "services/WebAppConfiguration.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace brivane::services;

struct ServiceCase {
    const char* variable;
    std::function<QString()> effectiveValue;
};

const std::vector<ServiceCase>& services() {
    static const std::vector<ServiceCase> cases{
        {"BRIVANE_ANALYTICS_APP_ID", [] { return AnalyticsConfiguration::fromEnvironment().appId; }},
        {"BRIVANE_ANALYTICS_API_SECRET", [] { return AnalyticsConfiguration::fromEnvironment().apiSecret; }},
        {"BRIVANE_SUPABASE_URL", [] { return SupabaseConfig::fromEnvironment().url; }},
        {"BRIVANE_SUPABASE_ANON_KEY", [] { return SupabaseConfig::fromEnvironment().anonKey; }},
        {"BRIVANE_WEB_APP_URL", [] { return WebAppConfiguration::baseUrl(); }},
        {"BRIVANE_UPDATE_FEED_URL", [] { return UpdateChecker::configuredFeedUrl(); }},
        {"BRIVANE_OPENAI_BASE_URL", [] { return OpenAIConfiguration::fromEnvironment().baseUrl.toString(); }},
    };
    return cases;
}

TEST(ServiceSetting, AnEmptyVariableSwitchesEveryServiceOff) {
    for (const ServiceCase& service : services()) {
        // GIVEN the service's variable set but empty (or blank)
        for (const char* empty : {"", "   "}) {
            qputenv(service.variable, empty);
            // WHEN the configuration is read / THEN the service has no value, whatever the build says
            EXPECT_TRUE(service.effectiveValue().isEmpty())
                << service.variable << " gave " << service.effectiveValue().toStdString();
        }
        qunsetenv(service.variable);
    }
}

TEST(ServiceSetting, ASetVariableWinsTrimmed) {
    for (const ServiceCase& service : services()) {
        // GIVEN the service's variable set to a value with blanks around it
        qputenv(service.variable, "  https://set.example/x  ");
        // WHEN the configuration is read / THEN the value is used, trimmed
        EXPECT_EQ(service.effectiveValue(), QStringLiteral("https://set.example/x")) << service.variable;
        qunsetenv(service.variable);
    }
}

TEST(ServiceSetting, TheBuildValueHoldsOnlyWhileTheVariableIsUnset) {
    // GIVEN a build-time value
    constexpr const char* kVariable = "BRIVANE_TEST_SERVICE_SETTING";
    qunsetenv(kVariable);
    // WHEN the variable is unset, empty, or set / THEN the build value, nothing, or the variable's value
    EXPECT_EQ(ServiceSetting::value(kVariable, " https://build.example "),
              QStringLiteral("https://build.example"));
    qputenv(kVariable, "");
    EXPECT_EQ(ServiceSetting::value(kVariable, "https://build.example"), QString());
    qputenv(kVariable, "https://env.example");
    EXPECT_EQ(ServiceSetting::value(kVariable, "https://build.example"),
              QStringLiteral("https://env.example"));
    qunsetenv(kVariable);
}

TEST(ServiceAddress, PlainHttpOnlyForThisMachine) {
    // GIVEN addresses / WHEN checked / THEN https anywhere and http only to loopback may carry secrets
    const std::vector<std::pair<const char*, const char*>> cases{
        {"https://abcd.supabase.co", ""},
        {"https://api.openai.com/v1", ""},
        {"http://127.0.0.1:54321", ""},
        {"http://127.8.0.1:1234/v1", ""},
        {"http://localhost:11434/v1", ""},
        {"http://LOCALHOST:11434/v1", ""},
        {"http://[::1]:8080", ""},
        {"http://abcd.supabase.co", "must use https"},
        {"http://192.168.1.10:11434/v1", "must use https"},
        {"http://localhost.attacker.example/v1", "must use https"},
        {"http://user:pw@api.example.com/v1?token=t", "must use https"},
        {"ftp://abcd.supabase.co", "is not a valid https address"},
        {"https://", "is not a valid https address"},
        {"abcd.supabase.co", "is not a valid https address"},
    };
    for (const auto& [address, expected] : cases) {
        const QString problem =
            ServiceAddress::problem(QUrl(QString::fromUtf8(address)), QStringLiteral("The address"));
        if (*expected == '\0') {
            EXPECT_TRUE(problem.isEmpty()) << address << ": " << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.startsWith(QStringLiteral("The address ")) &&
                        problem.contains(QString::fromUtf8(expected)))
                << address << ": " << problem.toStdString();
            // credentials and queries never appear in the message
            EXPECT_FALSE(problem.contains(QStringLiteral("pw")) || problem.contains(QStringLiteral("token=")))
                << problem.toStdString();
        }
    }
}

} // namespace
