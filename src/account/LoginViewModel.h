#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace brivane::account {

class AuthManager;

// The login form: its texts, whether it may be sent, and one sign-in
// attempt at a time as the view starts them.
class LoginViewModel final : public QObject {
    Q_OBJECT
  public:
    static inline const QString kFailedText = QStringLiteral("Failed to sign in.");

    explicit LoginViewModel(AuthManager& authManager, QObject* parent = nullptr);

    bool isLoading() const noexcept { return isLoading_; }
    const QString& email() const noexcept { return email_; }
    const QString& password() const noexcept { return password_; }
    const std::optional<QString>& error() const noexcept { return error_; }
    bool isHover() const noexcept { return isHover_; }
    // Both texts are non-empty (blanks count); no check of the address's form.
    bool isValid() const noexcept { return isValid_; }

    void setEmail(const QString& email);
    void setPassword(const QString& password);
    void setHover(bool hover);

    // Return in the password field: an attempt with the texts as they are, valid or not.
    void submitPassword();
    // The button and Ctrl+Return: an attempt only while the form is valid and idle.
    void pressSignIn();

    // One attempt: sign in, then look up the user. True on success (the window then closes).
    // Failures log the backend's text (never the password) and show kFailedText.
    QCoro::Task<bool> signIn();

  signals:
    void isLoadingChanged(bool loading);
    void emailChanged(const QString& email);
    void passwordChanged(const QString& password);
    void errorChanged(const std::optional<QString>& error);
    void isHoverChanged(bool hover);
    void isValidChanged(bool valid);
    // An attempt ended with the user signed in and looked up.
    void signedIn();

  private:
    QCoro::Task<> runAttempt();
    void setLoading(bool loading);
    void setError(std::optional<QString> error);
    void updateValidity();

    AuthManager* authManager_;
    bool isLoading_ = false;
    QString email_;
    QString password_;
    std::optional<QString> error_;
    bool isHover_ = false;
    bool isValid_ = false;
};

} // namespace brivane::account
