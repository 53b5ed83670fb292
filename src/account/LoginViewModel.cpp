/*
 * Holds the login form's state, a derived validity flag, the loading flag and the error text, and
 * runs sign-in attempts. Every setter emits its change signal only when the value really changes,
 * so the view and model do not bounce updates back and forth. An attempt clears the error and sets
 * loading, signs in through AuthManager, then looks the user up; only when both succeed is
 * signedIn sent, otherwise the fixed kFailedText is shown.
 */
#include "account/LoginViewModel.h"

#include "account/AuthManager.h"
#include "brivane/logger/Log.h"

#include <QPointer>

#include <cstdio>
#include <exception>

namespace brivane::account {

namespace {

void printLine(const QString& text) {
    // Flushed at once so the line shows up on stdout even if the program stops soon after.
    std::fputs((text.toStdString() + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

LoginViewModel::LoginViewModel(AuthManager& authManager, QObject* parent)
    : QObject(parent), authManager_(&authManager) {
    // With both texts empty the form starts invalid; isValid_ is already false, so no signal goes
    // out.
    updateValidity();
}

void LoginViewModel::setEmail(const QString& email) {
    if (email_ == email) {
        return;
    }
    email_ = email;
    emit emailChanged(email_);
    updateValidity();
}

void LoginViewModel::setPassword(const QString& password) {
    if (password_ == password) {
        return;
    }
    password_ = password;
    emit passwordChanged(password_);
    updateValidity();
}

void LoginViewModel::setHover(bool hover) {
    if (isHover_ != hover) {
        isHover_ = hover;
        emit isHoverChanged(isHover_);
    }
}

void LoginViewModel::submitPassword() {
    // The fields are disabled while loading, so Return cannot reach here then.
    if (!isLoading_) {
        runAttempt();
    }
}

void LoginViewModel::pressSignIn() {
    if (!isLoading_ && isValid_) {
        runAttempt();
    }
}

QCoro::Task<> LoginViewModel::runAttempt() {
    co_await signIn();
}

QCoro::Task<bool> LoginViewModel::signIn() {
    // The view model may be deleted while an await is suspended; the checks against this pointer
    // stop the attempt before it touches any member again.
    QPointer<LoginViewModel> self(this);
    AuthManager* authManager = authManager_;
    // Cleared and marked as loading before the first await, so the view disables the form at once.
    setError(std::nullopt);
    setLoading(true);

    bool failed = false;
    QString failure;
    try {
        co_await authManager->signIn(email_, password_);
    } catch (const std::exception& error) {
        failed = true;
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failed = true;
        failure = QStringLiteral("unknown error");
    }
    // Deleted during sign-in: the attempt returns false without touching members.
    if (!self) {
        co_return false;
    }
    if (!failed) {
        setLoading(false);
        printLine(QStringLiteral("Loading current user...."));
        std::optional<AppUser> user;
        try {
            // If this throws, user stays empty and the attempt falls through to the failure path
            // below, carrying the lookup's error text.
            user = co_await authManager->loadCurrentUser();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("unknown error");
        }
        if (!self) {
            co_return false;
        }
        if (user) {
            const QString line = QStringLiteral("User id: ") + user->uid;
            printLine(line);
            logger::log(line.toStdString(), logger::Level::info);
            emit signedIn();
            co_return true;
        }
    }
    // The backend's error text names neither the password nor a token.
    logger::log("Failed to sign in: " + failure.toStdString(), logger::Level::error);
    // Whatever the backend said, the user sees only the fixed text; the details go to the log.
    setError(kFailedText);
    setLoading(false);
    co_return false;
}

void LoginViewModel::setLoading(bool loading) {
    if (isLoading_ != loading) {
        isLoading_ = loading;
        emit isLoadingChanged(isLoading_);
    }
}

void LoginViewModel::setError(std::optional<QString> error) {
    if (error_ != error) {
        error_ = std::move(error);
        emit errorChanged(error_);
    }
}

void LoginViewModel::updateValidity() {
    // Only emptiness is checked, so a single space counts as text and makes the form valid.
    const bool valid = !email_.isEmpty() && !password_.isEmpty();
    if (isValid_ != valid) {
        isValid_ = valid;
        emit isValidChanged(isValid_);
    }
}

} // namespace brivane::account
