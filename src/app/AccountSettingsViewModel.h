#pragma once

#include "account/AppUser.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace brivane::account {
class AuthManager;
} // namespace brivane::account

namespace brivane::app {

// The Account tab's state: loading, signed out or signed in, the reload that looks the session up
// and the one button that signs in (through the login window) or out.
class AccountSettingsViewModel final : public QObject {
    Q_OBJECT
  public:
    enum class State { loading, signedOut, signedIn };

    static inline const QString kLoadingText = QStringLiteral("Loading...");
    static inline const QString kSignedOutText =
        QStringLiteral("Sign in to a Brivane account to use it on this computer");
    static inline const QString kSignInText = QStringLiteral("Sign In");
    static inline const QString kSignOutText = QStringLiteral("Sign Out");

    explicit AccountSettingsViewModel(account::AuthManager& authManager, QObject* parent = nullptr);

    bool isLoading() const noexcept { return isLoading_; }
    const std::optional<account::AppUser>& appUser() const noexcept { return appUser_; }
    State state() const noexcept;
    // The account line: the user's address, or the sign-in invitation.
    QString accountText() const;
    QString buttonText() const;

    // Looks the stored session up; any failure ends signed out, without a message.
    QCoro::Task<> reload();
    // Signed out: asks for the login window. Signed in: signs out (a failure keeps the user).
    void pressButton();
    QCoro::Task<> signOut();

  signals:
    void changed();
    // "Sign In" was pressed while signed out: the program shows its login window.
    void signInRequested();

  private:
    void set(bool loading, std::optional<account::AppUser> user);
    void setLoading(bool loading);

    account::AuthManager* authManager_;
    bool isLoading_ = false;
    std::optional<account::AppUser> appUser_;
};

} // namespace brivane::app
