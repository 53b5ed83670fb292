// The window controller's login, onboarding, permission and log windows.
#include "app/ShortcutNames.h"
#include "app/WindowController.h"

#include "account/AuthManager.h"
#include "account/LoginView.h"
#include "account/LoginViewModel.h"
#include "app/AppWindow.h"
#include "app/LogViewer.h"
#include "app/OnboardingView.h"
#include "app/PermissionGate.h"
#include "app/PermissionView.h"
#include "brivane/logger/sinks/FileSink.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QLayout>

namespace brivane::app {

namespace {

constexpr QSize kPermissionWindowSize(448, 310);
constexpr QSize kPermissionContentSize(400, 270);
// The onboarding content needs 500 x 400; the window takes its content's size, as a hosted view
// sizes its window, so nothing of it is cut off.
constexpr QSize kOnboardingWindowSize(500, 400);
constexpr QSize kLoginWindowSize(348, 592);
constexpr QSize kLogsWindowSize(500, 600);

// Looks the stored session up; without one (or on any failure) asks for the login window on the
// main thread, without a message.
QCoro::Task<> checkSessionAfterOnboarding(account::AuthManager* authManager,
                                          QPointer<WindowController> controller) {
    bool found = false;
    try {
        co_await authManager->loadCurrentUser();
        found = true;
    } catch (...) {
        found = false;
    }
    if (!found && controller) {
        QMetaObject::invokeMethod(
            controller.data(),
            [controller] {
                if (controller) {
                    controller->showLoginWindow();
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace

AppWindow* WindowController::loginWindow() const {
    return loginWindow_.data();
}

void WindowController::setPermissionGate(PermissionGate* gate) {
    permissionGate_ = gate;
}

void WindowController::setAuthManager(account::AuthManager* authManager) {
    authManager_ = authManager;
}

void WindowController::setTerminateHandler(std::function<void()> terminate) {
    terminate_ = std::move(terminate);
}

AppWindow* WindowController::showPermissionWindow(std::function<void()> onContinue) {
    PermissionGate& permissions = permissionGate_ != nullptr ? *permissionGate_ : PermissionGate::shared();
    auto* window =
        new AppWindow(kPermissionWindowSize, AppWindow::Style::titled | AppWindow::Style::closable |
                                                 AppWindow::Style::fullSizeContentView);
    // Nothing else holds this window: it is freed once closed.
    window->setReleasedWhenClosed(true);
    QPointer<AppWindow> weakWindow(window);
    auto continuation = [weakWindow, onContinue = std::move(onContinue)] {
        // Closing from code does not ask windowShouldClose, so the program goes on.
        if (weakWindow) {
            weakWindow->close();
        }
        if (onContinue) {
            onContinue();
        }
    };
    auto* view = new PermissionView(permissions.screenRecordingPermission(), std::move(continuation));
    // The view keeps its 400 x 270 frame, centred in the window.
    view->setFixedSize(kPermissionContentSize);
    window->setContentView(view);
    window->layout()->setAlignment(view, Qt::AlignCenter);
    QPointer<WindowController> controller(this);
    window->setShouldClose([controller](AppWindow& closing) {
        return controller ? controller->windowShouldClose(closing) : true;
    });
    window->makeKeyAndOrderFront();
    return window;
}

bool WindowController::windowShouldClose(AppWindow&) {
    const PermissionGate& permissions =
        permissionGate_ != nullptr ? *permissionGate_ : PermissionGate::shared();
    if (!permissions.hasPermission()) {
        if (terminate_) {
            terminate_();
        } else {
            QCoreApplication::quit();
        }
    }
    return true;
}

AppWindow* WindowController::showOnboardingWindow() {
    auto* window = new AppWindow(kOnboardingWindowSize,
                                 AppWindow::Style::titled | AppWindow::Style::fullSizeContentView);
    window->setReleasedWhenClosed(true);
    QPointer<AppWindow> weakWindow(window);
    QPointer<WindowController> controller(this);
    account::AuthManager* authManager =
        authManager_ != nullptr ? authManager_ : &account::AuthManager::shared();
    auto continuation = [weakWindow, controller, authManager] {
        if (weakWindow) {
            weakWindow->close();
        }
        checkSessionAfterOnboarding(authManager, controller);
    };
    auto* view = new OnboardingView(platform::UserDefaults::open(), std::move(continuation));
    auto& shortcuts = platform::KeyboardShortcuts::shared();
    view->setHotKey(shortcuts.getShortcut(app::kCaptureShortcut).value_or(app::kDefaultCaptureKeys),
                    shortcuts.status(app::kCaptureShortcut));
    window->setContentView(view);
    // The window has no close button; a close asked of the window manager (its own button or
    // Alt+F4) is ignored, so onboarding ends only through its continue button.
    window->setShouldClose([](AppWindow&) { return false; });
    window->makeKeyAndOrderFront();
    return window;
}

AppWindow* WindowController::showLoginWindow() {
    if (loginWindow_ != nullptr) {
        // The same window and form come back, to the front and with the keyboard (as makeKey does);
        // no other window of the program is brought forward.
        loginWindow_->show();
        loginWindow_->raise();
        loginWindow_->activateWindow();
        return loginWindow_;
    }
    auto* window = new AppWindow(kLoginWindowSize, AppWindow::Style::titled | AppWindow::Style::closable |
                                                       AppWindow::Style::fullSizeContentView);
    loginWindow_ = window;
    window->setFloating(true);
    account::AuthManager* authManager =
        authManager_ != nullptr ? authManager_ : &account::AuthManager::shared();
    window->setContentView(new account::LoginView(window, new account::LoginViewModel(authManager)));
    window->setMovableByWindowBackground(true);
    window->center();
    window->setReleasedWhenClosed(false);
    window->makeKeyAndOrderFront();
    return window;
}

AppWindow* WindowController::showLogsWindow() {
    auto* window = new AppWindow(kLogsWindowSize, AppWindow::Style::titled | AppWindow::Style::closable |
                                                      AppWindow::Style::fullSizeContentView);
    window->setReleasedWhenClosed(true);
    const logger::FileSink fileLogger;
    window->setContentView(new LogViewer(fileLogger));
    window->makeKeyAndOrderFront();
    return window;
}

} // namespace brivane::app
