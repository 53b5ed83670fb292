/*
 * Tracks the Account tab's session state. reload and signOut are coroutines that raise the loading
 * flag, await the AuthManager, then store the outcome and emit changed, which the view renders.
 * Every sign-in or sign-out reported by AuthManager triggers a reload.
 */
#include "app/AccountSettingsViewModel.h"

#include "account/AuthManager.h"

#include <QPointer>

#include <exception>

namespace brivane::app {

AccountSettingsViewModel::AccountSettingsViewModel(account::AuthManager& authManager, QObject* parent)
    : QObject(parent), authManager_(&authManager) {
    // Every sign-in or sign-out, from whichever thread, reloads here afterwards on the main thread.
    connect(
        authManager_, &account::AuthManager::currentUserSubject, this,
        [this](const std::optional<account::AppUser>&) { reload(); }, Qt::QueuedConnection);
}

AccountSettingsViewModel::State AccountSettingsViewModel::state() const noexcept {
    if (isLoading_) {
        return State::loading;
    }
    return appUser_ ? State::signedIn : State::signedOut;
}

QString AccountSettingsViewModel::accountText() const {
    if (!appUser_) {
        return tr("Sign in to a Brivane account to use it on this computer");
    }
    // A user without an address still shows who is signed in.
    return appUser_->email.value_or(appUser_->uid);
}

QString AccountSettingsViewModel::buttonText() const {
    return appUser_ ? tr("Sign Out") : tr("Sign In");
}

QCoro::Task<> AccountSettingsViewModel::reload() {
    // The model may be deleted while the await is suspended, so the QPointer is checked before
    // members are touched afterwards. The AuthManager pointer is copied into a local so the await
    // does not read it through this.
    QPointer<AccountSettingsViewModel> self(this);
    account::AuthManager* authManager = authManager_;
    // setLoading emits only when the flag actually changes, so a reload started while already
    // loading emits nothing here.
    setLoading(true);
    std::optional<account::AppUser> user;
    try {
        user = co_await authManager->loadCurrentUser();
    } catch (...) {
        // No session, an expired one or a failed lookup: signed out, nothing reported.
        user.reset();
    }
    if (self) {
        set(false, std::move(user));
    }
}

void AccountSettingsViewModel::pressButton() {
    if (!appUser_) {
        emit signInRequested();
        return;
    }
    signOut();
}

QCoro::Task<> AccountSettingsViewModel::signOut() {
    QPointer<AccountSettingsViewModel> self(this);
    account::AuthManager* authManager = authManager_;
    setLoading(true);
    bool signedOut = false;
    try {
        co_await authManager->signOut();
        signedOut = true;
    } catch (...) {
        // The user stays signed in; nothing reported.
        signedOut = false;
    }
    if (!self) {
        co_return;
    }
    // On success the user is cleared and loading ends in a single changed signal. On failure only
    // loading ends, and the previous user stays shown.
    if (signedOut) {
        set(false, std::nullopt);
    } else {
        setLoading(false);
    }
}

void AccountSettingsViewModel::set(bool loading, std::optional<account::AppUser> user) {
    appUser_ = std::move(user);
    isLoading_ = loading;
    emit changed();
}

void AccountSettingsViewModel::setLoading(bool loading) {
    if (isLoading_ != loading) {
        isLoading_ = loading;
        emit changed();
    }
}

} // namespace brivane::app
