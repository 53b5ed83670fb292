/*
 * Turns a token answer or a stored session item into a SupabaseSession, checking the members it
 * needs and settling an expiry in Unix seconds. fromBytes parses text and defers to fromJson.
 * toBytes writes back the kept JSON. When only expires_in was given, fromJson adds the computed
 * expires_at to that JSON, so a stored item reads back later with the same absolute expiry.
 */
#include "services/SupabaseSession.h"

#include "services/PrintableText.h"
#include "services/UuidText.h"

#include <QJsonDocument>

#include <cmath>

namespace brivane::services {

namespace {

// Sessions last an hour; nothing sane lasts longer than this. A value outside [0, this] (or not a
// finite number) is read as "expired now": converting it to an integer would be undefined.
constexpr double kLongestLifetimeSeconds = 366.0 * 24 * 3600;

// Truncates toward zero only a finite value inside [lowest, highest]; e.g. 3599.9 within [0, 3600]
// gives 3599, while NaN or -1 gives none.
std::optional<qint64> sensibleSeconds(double value, double lowest, double highest) {
    if (!std::isfinite(value) || value < lowest || value > highest) {
        return std::nullopt;
    }
    return static_cast<qint64>(value);
}

} // namespace

std::optional<SupabaseSession> SupabaseSession::fromJson(const QJsonObject& object, qint64 nowSeconds) {
    const QJsonValue access = object.value(QLatin1String("access_token"));
    const QJsonValue refresh = object.value(QLatin1String("refresh_token"));
    const QJsonValue user = object.value(QLatin1String("user"));
    if (!access.isString() || access.toString().isEmpty() || !refresh.isString() ||
        refresh.toString().isEmpty() || !user.isObject()) {
        return std::nullopt;
    }
    const QJsonObject userObject = user.toObject();
    const QJsonValue id = userObject.value(QLatin1String("id"));
    if (!id.isString() || !UuidText::isUuid(id.toString())) {
        return std::nullopt;
    }

    SupabaseSession session;
    session.accessToken = access.toString();
    session.refreshToken = refresh.toString();
    session.userId = id.toString();
    const QJsonValue email = userObject.value(QLatin1String("email"));
    if (email.isString() && !email.toString().isEmpty()) {
        session.userEmail = PrintableText::of(email.toString());
    }

    const QJsonValue expiresAt = object.value(QLatin1String("expires_at"));
    const QJsonValue expiresIn = object.value(QLatin1String("expires_in"));
    session.json = object;
    // expires_at wins when both are present. A negative value, or one past now plus a year, falls
    // back to nowSeconds, so needsRefresh is true at once.
    if (expiresAt.isDouble()) {
        session.expiresAt = sensibleSeconds(expiresAt.toDouble(), 0,
                                            static_cast<double>(nowSeconds) + kLongestLifetimeSeconds)
                                .value_or(nowSeconds);
    } else if (expiresIn.isDouble()) {
        // Relative case: expires_in 3600 at now 1000 gives 4600, and an unusable expires_in adds
        // 0. The result is stored in json, so a saved item holds an absolute time rather than a
        // duration that would restart on every read.
        session.expiresAt =
            nowSeconds + sensibleSeconds(expiresIn.toDouble(), 0, kLongestLifetimeSeconds).value_or(0);
        session.json.insert(QLatin1String("expires_at"), static_cast<double>(session.expiresAt));
    } else {
        return std::nullopt;
    }
    return session;
}

std::optional<SupabaseSession> SupabaseSession::fromBytes(const QByteArray& bytes, qint64 nowSeconds) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return fromJson(document.object(), nowSeconds);
}

QByteArray SupabaseSession::toBytes() const {
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace brivane::services
