/*
 * Holds the signed-in user for the program and moves it through the backend client's auth calls.
 * Each operation awaits the client, turns the returned session into an AppUser, then stores it
 * under the mutex so currentUser() can be read from any thread. signIn sends the user on
 * currentUserSubject before storing it, loadCurrentUser only stores it, and signOut always ends
 * with no user, even when the server call fails.
 */
#include "account/AuthManager.h"

#include "brivane/logger/Log.h"
#include "services/SupabaseClient.h"
#include "services/SupabaseError.h"
#include "services/UuidText.h"

namespace brivane::account {

AuthManager::AuthManager(std::shared_ptr<services::SupabaseClient> client, QObject* parent)
    : QObject(parent), client_(std::move(client)) {
    // Registered so the optional user can be carried by currentUserSubject through queued
    // connections between threads.
    qRegisterMetaType<std::optional<AppUser>>();
}

AuthManager::~AuthManager() = default;

std::optional<AppUser> AuthManager::currentUser() const {
    const std::lock_guard lock(mutex_);
    return currentUser_;
}

void AuthManager::setCurrentUser(std::optional<AppUser> user) {
    const std::lock_guard lock(mutex_);
    currentUser_ = std::move(user);
}

std::optional<QString> AuthManager::uidText(const QString& backendUserId) {
    return services::UuidText::upperCase(backendUserId);
}

AppUser AuthManager::userOf(const services::SupabaseSession& session) {
    // The client lets only UUIDs in; the id goes on into the output, the log and storage paths.
    std::optional<QString> uid = uidText(session.userId);
    if (!uid) {
        // Thrown before anything is emitted or stored, so a bad session leaves the current user
        // unchanged.
        throw services::SupabaseError(services::SupabaseError::Kind::InvalidResponse,
                                      QStringLiteral("The backend's user id is not a UUID."));
    }
    return AppUser{*uid, session.userEmail};
}

QCoro::Task<AppUser> AuthManager::signIn(QString email, QString password) {
    const services::SupabaseSession session = co_await client_->auth().signInWithPassword(email, password);
    const AppUser user = userOf(session);
    // The signal goes out first, so a receiver that calls currentUser() at once still sees the
    // previous user.
    emit currentUserSubject(user);
    setCurrentUser(user);
    co_return user;
}

QCoro::Task<AppUser> AuthManager::loadCurrentUser() {
    const services::SupabaseSession session = co_await client_->auth().session();
    const AppUser user = userOf(session);
    setCurrentUser(user);
    co_return user;
}

QCoro::Task<> AuthManager::signOut() {
    services::SupabaseAuthClient& auth = client_->auth(); // unconfigured: nothing to sign out of
    try {
        // Only the backend's own error type is caught; any other exception leaves the current user
        // as it was.
        co_await auth.signOut();
    } catch (const services::SupabaseError& error) {
        // The client has forgotten the session anyway: on this machine the user is signed out.
        logger::log(std::string("Sign-out could not end the session on the server: ") + error.what(),
                    logger::Level::error, __FILE__, "signOut()", __LINE__);
    }
    // Reached on success and after a logged server failure alike.
    emit currentUserSubject(std::nullopt);
    setCurrentUser(std::nullopt);
}

} // namespace brivane::account
