#pragma once

#include "account/AppUser.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace brivane::services {
class SupabaseClient;
struct SupabaseSession;
} // namespace brivane::services

namespace brivane::account {

// The one owner of the hosted-backend client and of the signed-in user. The operations throw the
// client's error (services::SupabaseError) unchanged and change nothing when they fail.
class AuthManager : public QObject {
    Q_OBJECT
  public:
    explicit AuthManager(std::shared_ptr<services::SupabaseClient> client, QObject* parent = nullptr);
    ~AuthManager() override;

    services::SupabaseClient& client() const { return *client_; }

    // The signed-in user as far as this run knows; safe to read from any thread.
    std::optional<AppUser> currentUser() const;

    // Sends the new user on currentUserSubject, then makes it current.
    QCoro::Task<AppUser> signIn(QString email, QString password);
    // The user of the kept session; makes it current without sending anything.
    QCoro::Task<AppUser> loadCurrentUser();
    // Ends the session on this machine, also when the server cannot end it (that failure is logged
    // as an error, not thrown); then sends "none" on currentUserSubject and clears the current user.
    QCoro::Task<> signOut();

    // The backend's user id as upper-case UUID text (the form used everywhere in the program); none
    // when it is not exactly a UUID.
    static std::optional<QString> uidText(const QString& backendUserId);

  signals:
    // A user after a sign-in, none after a sign-out; sent before currentUser() changes, on the
    // thread of the operation.
    void currentUserSubject(const std::optional<brivane::account::AppUser>& user);

  private:
    static AppUser userOf(const services::SupabaseSession& session);
    void setCurrentUser(std::optional<AppUser> user);

    std::shared_ptr<services::SupabaseClient> client_;
    mutable std::mutex mutex_;
    std::optional<AppUser> currentUser_;
};

} // namespace brivane::account
