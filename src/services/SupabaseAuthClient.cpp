/*
 * Signs in, renews and ends the backend session, keeping it in the session store. Sign-in and
 * renewal post JSON to /auth/v1/token and pass the answer through sessionFromAnswer before saving.
 * sessionFromAnswer throws on a non-2xx status or an unusable body. session() loads the kept
 * session and renews it when needed. refreshing_ and the refreshFinished signal make other callers
 * wait, so only one renewal runs at a time.
 */
#include "services/SupabaseAuthClient.h"

#include "services/SupabaseError.h"
#include "services/UuidText.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QJsonDocument>

#include <exception>

namespace brivane::services {

namespace {

QByteArray jsonBody(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// These are the auth codes that mean the refresh token can never work again; refresh clears the
// kept session on any of them.
bool endsSession(const QString& code) {
    static const QStringList codes{
        QStringLiteral("refresh_token_not_found"), QStringLiteral("refresh_token_already_used"),
        QStringLiteral("session_expired"),         QStringLiteral("session_not_found"),
        QStringLiteral("invalid_grant"),           QStringLiteral("user_not_found")};
    return codes.contains(code);
}

// Gives text such as "Sign-in was refused: Invalid login (HTTP 400, invalid_credentials)". The
// code part is left out when the code is empty.
SupabaseError refusal(const QString& action, const SupabaseHttp::ErrorDetails& details) {
    QString text =
        QStringLiteral("%1 was refused: %2 (HTTP %3").arg(action, details.message).arg(details.status);
    if (!details.code.isEmpty()) {
        text += QStringLiteral(", ") + details.code;
    }
    text += QLatin1Char(')');
    return {SupabaseError::Kind::Refused, text, details.status, details.code};
}

} // namespace

SupabaseAuthClient::SupabaseAuthClient(std::shared_ptr<SupabaseHttp> http,
                                       std::shared_ptr<SupabaseSessionStore> store)
    : http_(std::move(http)), store_(std::move(store)) {}

SupabaseSession SupabaseAuthClient::sessionFromAnswer(const SupabaseHttp::Response& response,
                                                      const QString& action) const {
    // Any status outside 200..299 is a refusal, whatever the body holds.
    if (response.status < 200 || response.status > 299) {
        throw refusal(action, SupabaseHttp::errorDetails(response));
    }
    const std::optional<QJsonObject> object = response.jsonObject();
    std::optional<SupabaseSession> session;
    if (object) {
        session = SupabaseSession::fromJson(*object, QDateTime::currentSecsSinceEpoch());
    }
    const QJsonValue userId =
        object ? object->value(QLatin1String("user"))[QLatin1String("id")] : QJsonValue();
    // This more specific error is chosen only when no session came out and user.id is a string
    // that is not a UUID. Otherwise the generic error below is thrown.
    if (!session && userId.isString() && !UuidText::isUuid(userId.toString())) {
        // The id goes into the output, the log and storage paths: it is not repeated here either.
        throw SupabaseError(
            SupabaseError::Kind::InvalidResponse,
            QStringLiteral("%1 got a user id that is not a UUID (HTTP %2); the session was not kept.")
                .arg(action)
                .arg(response.status),
            response.status);
    }
    if (!session) {
        throw SupabaseError(SupabaseError::Kind::InvalidResponse,
                            QStringLiteral("%1 got an answer without a usable session (HTTP %2).")
                                .arg(action)
                                .arg(response.status),
                            response.status);
    }
    return *session;
}

QCoro::Task<SupabaseSession> SupabaseAuthClient::signInWithPassword(QString email, QString password) {
    QNetworkRequest request = http_->request(
        http_->config().endpoint(QStringLiteral("/auth/v1/token"), QStringLiteral("grant_type=password")),
        {});
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
    QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    const SupabaseHttp::Response response = co_await http_->post(std::move(request), jsonBody(body));
    // A refused or unreadable answer throws here, so nothing is saved.
    SupabaseSession session = sessionFromAnswer(response, QStringLiteral("Sign-in"));
    co_await store_->save(session);
    co_return session;
}

QCoro::Task<SupabaseSession> SupabaseAuthClient::session() {
    // This loops rather than waiting once, because another refresh may start after one ends and
    // before this coroutine resumes.
    while (refreshing_) {
        co_await qCoro(this, &SupabaseAuthClient::refreshFinished);
    }
    std::optional<SupabaseSession> kept = co_await store_->load();
    if (!kept) {
        throw SupabaseError(SupabaseError::Kind::NoSession, QStringLiteral("Nobody is signed in."));
    }
    if (!kept->needsRefresh(QDateTime::currentSecsSinceEpoch())) {
        co_return *kept;
    }
    // The load may suspend and let another caller start a refresh. Recursing waits for that
    // refresh, so the single-use refresh token is not spent twice.
    if (refreshing_) { // another lookup started renewing while this one read the store
        co_return co_await session();
    }
    co_return co_await refresh(*kept);
}

QCoro::Task<SupabaseSession> SupabaseAuthClient::refresh(SupabaseSession expiring) {
    // Done's destructor runs whether the coroutine returns or throws, so the flag is cleared and
    // waiters are woken in both cases.
    refreshing_ = true;
    struct Done {
        SupabaseAuthClient* client;
        ~Done() {
            client->refreshing_ = false;
            emit client->refreshFinished();
        }
    } done{this};

    QNetworkRequest request =
        http_->request(http_->config().endpoint(QStringLiteral("/auth/v1/token"),
                                                QStringLiteral("grant_type=refresh_token")),
                       {});
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
    const QJsonObject body{{QStringLiteral("refresh_token"), expiring.refreshToken}};
    const SupabaseHttp::Response response = co_await http_->post(std::move(request), jsonBody(body));
    // Only 4xx answers are checked for an ended session. A 5xx answer goes to sessionFromAnswer,
    // which throws Refused and leaves the kept session in place.
    if (response.status >= 400 && response.status < 500) {
        const SupabaseHttp::ErrorDetails details = SupabaseHttp::errorDetails(response);
        // Any refusal of the refresh token (whatever its shape) means it will never work again.
        if (endsSession(details.code) || response.status == 400 || response.status == 401 ||
            response.status == 403) {
            // The kept session is cleared before throwing, so the next session() call reports
            // NoSession without sending another request.
            co_await store_->clear();
            throw SupabaseError(
                SupabaseError::Kind::NoSession,
                QStringLiteral("The session has ended: %1 (HTTP %2%3)")
                    .arg(details.message)
                    .arg(details.status)
                    .arg(details.code.isEmpty() ? QString() : QStringLiteral(", ") + details.code),
                details.status, details.code);
        }
    }
    SupabaseSession renewed = sessionFromAnswer(response, QStringLiteral("Renewing the session"));
    co_await store_->save(renewed);
    co_return renewed;
}

QCoro::Task<> SupabaseAuthClient::signOut() {
    // The session on this machine ends whatever the server says; a failure to end it on the server
    // is still thrown (after the kept item is gone) for the caller to report.
    std::exception_ptr failure;
    // The outer try catches everything, including the rethrown non-NoSession error, so the store
    // is cleared in every case.
    try {
        std::optional<SupabaseSession> current;
        try {
            // session() may refresh first, so logout carries a current access token. NoSession
            // only means there is nothing to end on the server.
            current = co_await session();
        } catch (const SupabaseError& error) {
            if (error.kind() != SupabaseError::Kind::NoSession) {
                throw;
            }
        }
        if (current) {
            QNetworkRequest request = http_->request(
                http_->config().endpoint(QStringLiteral("/auth/v1/logout"), QStringLiteral("scope=global")),
                current->accessToken);
            request.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
            const SupabaseHttp::Response response = co_await http_->post(std::move(request), {});
            // A status of 401, 403 or 404 means the server no longer knows the session, so it
            // counts as ended.
            const bool ended = (response.status >= 200 && response.status <= 299) || response.status == 401 ||
                               response.status == 403 || response.status == 404;
            if (!ended) {
                throw refusal(QStringLiteral("Sign-out"), SupabaseHttp::errorDetails(response));
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The store is cleared outside the try, so a failed request or refresh never leaves the
    // session kept here.
    co_await store_->clear();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Only NoSession falls back to the anonymous key. Network, timeout and refused errors still reach
// the caller.
QCoro::Task<QString> SupabaseAuthClient::accessToken() {
    try {
        const SupabaseSession current = co_await session();
        co_return current.accessToken;
    } catch (const SupabaseError& error) {
        if (error.kind() != SupabaseError::Kind::NoSession) {
            throw;
        }
    }
    co_return http_->config().anonKey;
}

} // namespace brivane::services
