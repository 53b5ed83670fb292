#include "services/WebAppConfiguration.h"

#include <gtest/gtest.h>

using brivane::services::WebAppConfiguration;

TEST(WebAppConfiguration, ArchiveAddressFromTheEnvironment) {
    const std::vector<std::pair<QByteArray, QString>> table{
        {"https://app.example.com", "https://app.example.com/archive"},
        {"https://app.example.com/", "https://app.example.com/archive"},
        {"https://app.example.com/web", "https://app.example.com/web/archive"},
        {"", ""},                    // empty: not configured
        {"app.example.com", ""},     // no scheme
        {"javascript:alert(1)", ""}, // never opened in a browser
        {"file:///etc/passwd", ""},
    };
    for (const auto& [value, expected] : table) {
        qputenv("BRIVANE_WEB_APP_URL", value);
        const QUrl url = WebAppConfiguration::archiveUrl();
        EXPECT_EQ(url.isValid() ? url.toString() : QString(), expected) << value.constData();
    }
    qunsetenv("BRIVANE_WEB_APP_URL");
}
