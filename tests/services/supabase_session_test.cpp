// Reading a session's expiry from token answers and kept items, whatever numbers they hold.
#include "services/SupabaseSession.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using brivane::services::SupabaseSession;

constexpr qint64 kNow = 1'800'000'000;

QJsonObject answerWith(const char* member, double value) {
    QJsonObject object{{"access_token", "a"},
                       {"refresh_token", "r"},
                       {"user", QJsonObject{{"id", "5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b"}}}};
    object.insert(QLatin1String(member), value);
    return object;
}

TEST(SupabaseSession, ExpiryValuesOutOfRangeCountAsExpiredNow) {
    // GIVEN token answers whose expiry is usual, huge, negative or not a finite number
    struct Case {
        const char* member;
        double value;
        qint64 expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases{
        {"expires_at", double(kNow + 3600), kNow + 3600},
        {"expires_in", 3600, kNow + 3600},
        {"expires_at", double(kNow - 10), kNow - 10},
        {"expires_at", 1e300, kNow},
        {"expires_at", -1e300, kNow},
        {"expires_at", 9.3e18, kNow},
        {"expires_at", inf, kNow},
        {"expires_at", -inf, kNow},
        {"expires_in", 1e300, kNow},
        {"expires_in", 9.2e18, kNow},
        {"expires_in", -5, kNow},
        {"expires_in", inf, kNow},
    };
    for (const Case& c : cases) {
        // WHEN it is read
        const std::optional<SupabaseSession> session =
            SupabaseSession::fromJson(answerWith(c.member, c.value), kNow);

        // THEN the expiry is the value when it makes sense, else "now", so the session is renewed at once
        ASSERT_TRUE(session.has_value()) << c.member << " " << c.value;
        EXPECT_EQ(session->expiresAt, c.expected) << c.member << " " << c.value;
        if (c.expected == kNow) {
            EXPECT_TRUE(session->needsRefresh(kNow)) << c.member << " " << c.value;
        }
    }
}

TEST(SupabaseSession, AKeptItemWithAHugeExpiryIsRenewedNotKeptForEver) {
    // GIVEN a kept item whose text says expires_at 1e300
    const QByteArray bytes = QJsonDocument(answerWith("expires_at", 1e300)).toJson(QJsonDocument::Compact);

    // WHEN it is read back / THEN it needs a renewal now
    const auto session = SupabaseSession::fromBytes(bytes, kNow);
    ASSERT_TRUE(session.has_value());
    EXPECT_TRUE(session->needsRefresh(kNow));
    EXPECT_EQ(session->expiresAt, kNow);
}

} // namespace
