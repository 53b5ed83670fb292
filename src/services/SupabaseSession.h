#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brivane::services {

// A signed-in session as the auth service hands it out. The whole JSON is kept so that the stored
// item has the official clients' shape.
struct SupabaseSession {
    QString accessToken;
    QString refreshToken;
    qint64 expiresAt = 0;             // Unix seconds
    QString userId;                   // as the backend writes it (lower-case UUID)
    std::optional<QString> userEmail; // control characters made blanks: it is shown and logged
    QJsonObject json;

    // Reads a token answer or a stored item. expires_at is taken from expires_in when missing; an
    // expiry that is not a finite number or lies beyond a year means "expired now".
    // None when a required member is missing or of the wrong type, or the user id is not a UUID.
    static std::optional<SupabaseSession> fromJson(const QJsonObject& object, qint64 nowSeconds);
    static std::optional<SupabaseSession> fromBytes(const QByteArray& bytes, qint64 nowSeconds);
    QByteArray toBytes() const;

    // The official clients treat a session as over this long before it really is.
    static constexpr qint64 kExpiryMarginSeconds = 30;
    bool needsRefresh(qint64 nowSeconds) const { return expiresAt - kExpiryMarginSeconds <= nowSeconds; }
};

} // namespace brivane::services
