#include "services/WebAppConfiguration.h"

#include <gtest/gtest.h>

using brivane::services::WebAppConfiguration;

TEST(WebAppConfiguration, ArchiveAddressFromTheEnvironment) {
    // GIVEN web application addresses as people write them, with paths, queries and fragments
    const std::vector<std::pair<QByteArray, QString>> table{
        {"https://app.example.com", "https://app.example.com/archive"},
        {"https://app.example.com/", "https://app.example.com/archive"},
        {"https://app.example.com/web", "https://app.example.com/web/archive"},
        {"https://app.example.com/web//", "https://app.example.com/web/archive"},
        // the page goes into the path; a query and a fragment stay behind it, where they belong
        {"https://web.example/app?lang=de", "https://web.example/app/archive?lang=de"},
        {"https://web.example/#/", "https://web.example/archive#/"},
        {"https://web.example/app/?lang=de&x=1#top", "https://web.example/app/archive?lang=de&x=1#top"},
        {"https://web.example/my%20app", "https://web.example/my%20app/archive"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/archive"},
        {"", ""},                    // empty: not configured
        {"app.example.com", ""},     // no scheme
        {"javascript:alert(1)", ""}, // never opened in a browser
        {"file:///etc/passwd", ""},
    };
    for (const auto& [value, expected] : table) {
        // WHEN the archive address is made from one
        qputenv("BRIVANE_WEB_APP_URL", value);
        const QUrl url = WebAppConfiguration::archiveUrl();
        // THEN "/archive" is joined to its path, or there is no address for what may not be opened
        EXPECT_EQ(url.isValid() ? url.toString(QUrl::FullyEncoded).toStdString() : std::string(),
                  expected.toStdString())
            << value.constData();
    }
    qunsetenv("BRIVANE_WEB_APP_URL");
}
