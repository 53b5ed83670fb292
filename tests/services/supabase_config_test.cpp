// Where the hosted backend is: environment over build-time values, and what counts as configured.
#include "services/SupabaseConfig.h"

#include "services/SupabaseClient.h"
#include "services/SupabaseError.h"
#include "support/MemorySecretStore.h"

#include <gtest/gtest.h>

namespace {

using brivane::services::SupabaseConfig;

TEST(SupabaseConfig, EnvironmentWinsAndEmptyMeansNotConfigured) {
    // GIVEN values in the environment
    qputenv("BRIVANE_SUPABASE_URL", " https://abcdefghijklmnopqrst.supabase.co ");
    qputenv("BRIVANE_SUPABASE_ANON_KEY", "anon-key");

    // WHEN read / THEN they are used, trimmed
    SupabaseConfig config = SupabaseConfig::fromEnvironment();
    EXPECT_EQ(config.url, QStringLiteral("https://abcdefghijklmnopqrst.supabase.co"));
    EXPECT_TRUE(config.isConfigured());

    // AND an empty key switches the backend off, even over a build-time value
    qputenv("BRIVANE_SUPABASE_ANON_KEY", "");
    EXPECT_FALSE(SupabaseConfig::fromEnvironment().isConfigured());
    qunsetenv("BRIVANE_SUPABASE_URL");
    qunsetenv("BRIVANE_SUPABASE_ANON_KEY");
}

TEST(SupabaseConfig, OnlyWebAddressesWithAHostCount) {
    // GIVEN addresses / WHEN checked / THEN only http(s) with a host is configured
    const std::vector<std::pair<const char*, bool>> cases{
        {"https://abcd.supabase.co", true},
        {"http://127.0.0.1:54321", true},
        {"abcd.supabase.co", false},
        {"ftp://abcd.supabase.co", false},
        {"https://", false},
        {"", false},
        {"http://abcd.supabase.co", false},
        {"http://localhost:54321", true},
    };
    for (const auto& [url, configured] : cases) {
        EXPECT_EQ((SupabaseConfig{QString::fromUtf8(url), QStringLiteral("key")}.isConfigured()), configured)
            << url;
    }
}

TEST(SupabaseConfig, PlainHttpToAnotherHostIsRefusedSayingHttpsIsRequired) {
    // GIVEN a backend address with plain http to a host that is not this machine
    brivane::services::SupabaseClient client(
        SupabaseConfig{QStringLiteral("http://abcd.supabase.co"), QStringLiteral("key")},
        std::make_shared<brivane::test::MemorySecretStore>());

    // WHEN the backend is used / THEN it refuses, saying that https is required (not "not configured")
    try {
        client.auth();
        FAIL() << "an http backend on another host was accepted";
    } catch (const brivane::services::SupabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("must use https"))) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("http://abcd.supabase.co"))) << error.what();
        EXPECT_FALSE(error.message().contains(QStringLiteral("not configured"))) << error.what();
    }
}

TEST(SupabaseConfig, SessionItemIsNamedAfterTheProjectRef) {
    const SupabaseConfig config{QStringLiteral("https://abcdefghijklmnopqrst.supabase.co"),
                                QStringLiteral("k")};
    EXPECT_EQ(config.projectRef(), QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(config.sessionItemName(), QStringLiteral("sb-abcdefghijklmnopqrst-auth-token"));
}

TEST(SupabaseConfig, ASessionIsIssuedByTheWholeAddressNotItsFirstLabel) {
    struct Case {
        QString url, issuer;
    };
    const std::vector<Case> table{
        {QStringLiteral("https://abcd.supabase.co"), QStringLiteral("https://abcd.supabase.co:443")},
        {QStringLiteral("HTTPS://ABCD.Supabase.co:443/"), QStringLiteral("https://abcd.supabase.co:443")},
        {QStringLiteral("https://user:pw@abcd.supabase.co/?q=1#f"),
         QStringLiteral("https://abcd.supabase.co:443")},
        {QStringLiteral("http://127.0.0.1:54321"), QStringLiteral("http://127.0.0.1:54321")},
        {QStringLiteral("http://127.0.0.1:54322"), QStringLiteral("http://127.0.0.1:54322")},
        {QStringLiteral("http://localhost/supabase//"), QStringLiteral("http://localhost:80/supabase")},
        {QStringLiteral("http://[::1]:8000"), QStringLiteral("http://[::1]:8000")},
    };
    for (const Case& c : table) {
        EXPECT_EQ((SupabaseConfig{c.url, QStringLiteral("k")}.sessionIssuer()), c.issuer)
            << c.url.toStdString();
    }
    // AND hosts that begin alike share the item but not the issuer
    const SupabaseConfig a{QStringLiteral("https://api.a.example"), QStringLiteral("k")};
    const SupabaseConfig b{QStringLiteral("https://api.b.example"), QStringLiteral("k")};
    EXPECT_EQ(a.sessionItemName(), b.sessionItemName());
    EXPECT_NE(a.sessionIssuer(), b.sessionIssuer());
}

TEST(SupabaseConfig, EndpointsGoBelowTheAddress) {
    // GIVEN addresses with and without a trailing slash or a base path
    EXPECT_EQ((SupabaseConfig{QStringLiteral("https://a.supabase.co/"), QStringLiteral("k")}.endpoint(
                  QStringLiteral("/auth/v1/token"), QStringLiteral("grant_type=password"))),
              QUrl(QStringLiteral("https://a.supabase.co/auth/v1/token?grant_type=password")));
    EXPECT_EQ((SupabaseConfig{QStringLiteral("http://proxy.local/supabase"), QStringLiteral("k")}.endpoint(
                  QStringLiteral("/rest/v1/user_entries"))),
              QUrl(QStringLiteral("http://proxy.local/supabase/rest/v1/user_entries")));
}

} // namespace
