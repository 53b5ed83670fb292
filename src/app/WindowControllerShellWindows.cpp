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
#include "ui/WindowPlacement.h"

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

void WindowController::setTerminateHandler(std::function<void()> terminate) {
    terminate_ = std::move(terminate);
}

AppWindow* WindowController::showPermissionWindow(std::function<void()> onContinue) {
    auto* window = new AppWindow(kPermissionWindowSize, AppWindow::kTitleBar | Qt::WindowCloseButtonHint);
    // Nothing else holds this window: it is freed once closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* view = new PermissionView(parts_.permissions.screenRecordingPermission());
    // The view keeps its 400 x 270 frame, centred in the window.
    view->setFixedSize(kPermissionContentSize);
    window->setContentView(view);
    window->layout()->setAlignment(view, Qt::AlignCenter);
    connect(view, &PermissionView::continued, this, [window, onContinue = std::move(onContinue)] {
        // The program comes to the front first. Closing from code is not the user's close, so
        // the program goes on.
        ui::WindowPlacement::bringProgramForward();
        window->close();
        if (onContinue) {
            onContinue();
        }
    });
    connect(window, &AppWindow::closedByUser, this, &WindowController::quitWithoutScreenAccess);
    ui::WindowPlacement::bringForward(*window);
    return window;
}

void WindowController::quitWithoutScreenAccess() {
    if (!parts_.permissions.hasPermission()) {
        if (terminate_) {
            terminate_();
        } else {
            QCoreApplication::quit();
        }
    }
}

AppWindow* WindowController::showOnboardingWindow() {
    // No title bar: a window manager that draws buttons whatever a window asks for (openbox draws
    // close, maximise and iconify) would show buttons that do nothing. The window moves by its
    // background; a close asked of the window manager (Alt+F4) is refused, so onboarding ends
    // only through its continue button.
    auto* window = new AppWindow(kOnboardingWindowSize, AppWindow::kNoTitleBar);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setRefusesUserClose(true);
    auto* view = new OnboardingView(platform::UserDefaults::open());
    const platform::KeyboardShortcuts& shortcuts = parts_.shortcuts;
    // A shortcut the user cleared is none; start-up stores the default before this runs otherwise.
    view->setHotKey(shortcuts.isCleared(app::kCaptureShortcut)
                        ? QKeySequence()
                        : shortcuts.getShortcut(app::kCaptureShortcut).value_or(app::kDefaultCaptureKeys),
                    shortcuts.status(app::kCaptureShortcut));
    window->setContentView(view);
    connect(view, &OnboardingView::continued, this, [this, window] {
        window->close();
        checkSessionAfterOnboarding(&parts_.auth, this);
    });
    ui::WindowPlacement::bringForward(*window);
    return window;
}

AppWindow* WindowController::showLoginWindow() {
    if (loginWindow_ != nullptr) {
        // The same window and form come back, to the front and with the keyboard; no other window
        // of the program is brought forward.
        ui::WindowPlacement::bringForward(*loginWindow_);
        return loginWindow_;
    }
    // Kept when closed, and above other windows.
    auto* window = new AppWindow(kLoginWindowSize,
                                 AppWindow::kTitleBar | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    loginWindow_ = window;
    window->setContentView(new account::LoginView(window, new account::LoginViewModel(parts_.auth)));
    ui::WindowPlacement::bringForward(*window);
    return window;
}

AppWindow* WindowController::showLogsWindow() {
    auto* window = new AppWindow(kLogsWindowSize, AppWindow::kTitleBar | Qt::WindowCloseButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    const logger::FileSink fileLogger;
    window->setContentView(new LogViewer(fileLogger));
    ui::WindowPlacement::bringForward(*window);
    return window;
}

} // namespace brivane::app
