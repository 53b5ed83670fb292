/*
 * Keeps one signed-in session per run in memory, backed by one secret-store item. load reads the
 * item once and caches the result. save and clear change memory first and then the item, so memory
 * stays the answer even while an item read is still in flight. sessionOf decides whether a stored
 * session belongs to this backend. It uses the kept issuer key, or, for items without one, the
 * access token's iss claim. A session of another backend marks the item foreign, and clear then
 * drops only the in-memory copy.
 */
#include "services/SupabaseSessionStore.h"

#include "brivane/logger/Log.h"
#include "services/SupabaseConfig.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringList>

namespace brivane::services {

namespace {

void logLine(const char* message, brivane::logger::Level level, const char* function, long line) {
    brivane::logger::log(message, level, __FILE__, function, line);
}

// The backend an access token names as its issuer ("iss": "<backend>/auth/v1", as the auth service
// writes it), in SupabaseConfig::issuerOf's form; empty when the token names none.
QString tokenIssuer(const QJsonValue& accessToken) {
    // Only the middle, payload part is decoded, from unpadded base64url; a payload that is not a
    // JSON object yields no iss and so an empty result.
    const QStringList parts = accessToken.toString().split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return {};
    }
    const QByteArray payload = QByteArray::fromBase64(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QJsonValue claim = QJsonDocument::fromJson(payload).object().value(QLatin1String("iss"));
    QString issuer = claim.toString();
    const QLatin1String authPath("/auth/v1");
    if (!issuer.endsWith(authPath)) {
        return {};
    }
    // The /auth/v1 suffix is cut so the rest is the backend's base address; strict parsing and the
    // host check turn anything else into no issuer.
    issuer.chop(authPath.size());
    const QUrl address(issuer, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty()) {
        return {};
    }
    return SupabaseConfig::issuerOf(address);
}

} // namespace

SupabaseSessionStore::SupabaseSessionStore(std::shared_ptr<platform::SecretStore> secrets, QString itemName,
                                           QString issuer)
    : secrets_(std::move(secrets)), itemName_(std::move(itemName)), issuer_(std::move(issuer)) {}

std::optional<SupabaseSession> SupabaseSessionStore::sessionOf(const QString& stored, bool& foreign) const {
    foreign = false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        const QJsonValue issuer = document.object().value(kIssuerKey);
        // An earlier version kept no address: its access token still names the backend that issued it.
        const bool keptBefore = issuer.isUndefined();
        // An old item whose token names no readable issuer, or another backend, is treated as
        // foreign rather than used.
        if (keptBefore && tokenIssuer(document.object().value(QLatin1String("access_token"))) != issuer_) {
            foreign = true;
            logLine("The kept session, kept by an earlier version, does not name this backend as its "
                    "issuer; it is not used with it and is left as it is. Sign in again.",
                    brivane::logger::Level::info, "SupabaseSessionStore::load", __LINE__);
            return std::nullopt;
        }
        if (!keptBefore && issuer.toString() != issuer_) {
            foreign = true;
            logLine("The kept session was issued by another backend address; it is not used with this one "
                    "and is left as it is.",
                    brivane::logger::Level::info, "SupabaseSessionStore::load", __LINE__);
            return std::nullopt;
        }
    }
    // Text that is not a JSON object skips both issuer checks and fails here, so it is logged as
    // unreadable rather than foreign, and clear may still remove it.
    std::optional<SupabaseSession> session =
        SupabaseSession::fromBytes(stored.toUtf8(), QDateTime::currentSecsSinceEpoch());
    if (!session) {
        logLine("The kept session could not be read and is ignored.", brivane::logger::Level::error,
                "SupabaseSessionStore::load", __LINE__);
    }
    return session;
}

QCoro::Task<std::optional<SupabaseSession>> SupabaseSessionStore::load() {
    {
        const std::lock_guard lock(mutex_);
        // After the first read, write or clear in this run, the answer comes from memory and the
        // item is never read again.
        if (known_) {
            // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
            const std::optional<SupabaseSession> copy = session_;
            co_return copy;
        }
    }
    // The mutex is not held across the await, so a save or clear may run meanwhile; known_ is
    // therefore tested again before the read's result is stored.
    const std::optional<QString> stored = co_await secrets_->read(itemName_);
    std::optional<SupabaseSession> session;
    bool foreign = false;
    if (stored) {
        session = sessionOf(*stored, foreign);
    }
    std::optional<SupabaseSession> current;
    {
        const std::lock_guard lock(mutex_);
        if (!known_) { // a sign-in or sign-out during the read wins
            known_ = true;
            session_ = session;
            foreign_ = foreign;
        }
        // Taken under the lock, so a session saved during the read is what this call returns.
        current = session_;
    }
    co_return current;
}

QCoro::Task<> SupabaseSessionStore::save(SupabaseSession session) {
    // Whatever the answer said, the session belongs to the backend that gave it.
    session.json.insert(kIssuerKey, issuer_);
    const QString bytes = QString::fromUtf8(session.toBytes());
    {
        // Memory is updated before the item is written, so a load during the write already sees
        // the new session; a failed write is only logged.
        const std::lock_guard lock(mutex_);
        known_ = true;
        session_ = std::move(session);
        // The item is about to hold this backend's session, so a later clear may remove it.
        foreign_ = false;
    }
    if (!co_await secrets_->write(itemName_, bytes)) {
        logLine("The session could not be kept in the keychain; it lasts for this run only.",
                brivane::logger::Level::error, "SupabaseSessionStore::save", __LINE__);
    }
}

QCoro::Task<> SupabaseSessionStore::clear() {
    co_await load(); // what the item holds, if this run has not read it yet
    bool foreign = false;
    {
        const std::lock_guard lock(mutex_);
        known_ = true;
        session_.reset();
        foreign = foreign_;
    }
    // foreign_ comes from the load above or an earlier one; in that case only the in-memory
    // session was dropped.
    if (foreign) {
        co_return;
    }
    if (!co_await secrets_->remove(itemName_)) {
        logLine("The kept session could not be removed from the keychain.", brivane::logger::Level::error,
                "SupabaseSessionStore::clear", __LINE__);
    }
}

} // namespace brivane::services
