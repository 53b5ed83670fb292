#pragma once

#include "actions/CaptureAction.h"
#include "capture/AnswerViewModel.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QScreen;

namespace brivane::capture {
class ActionBarWindow;
class AnswerWindow;
class SelectionOverlay;
} // namespace brivane::capture

namespace brivane::platform {
class KeyboardShortcuts;
} // namespace brivane::platform

namespace brivane::account {
class AuthManager;
} // namespace brivane::account

namespace brivane::app {
class AppWindow;
class PermissionGate;
} // namespace brivane::app

namespace brivane::app {

// The one owner of the program's windows. Every other part asks it to open or close one.
class WindowController final : public QObject {
    Q_OBJECT

  public:
    // What the windows are made over; each part outlives the controller.
    struct Parts {
        platform::KeyboardShortcuts& shortcuts;
        // The one action bar, reused by every capture.
        capture::ActionBarWindow& actionBar;
        PermissionGate& permissions;
        account::AuthManager& auth;
        // The chat, analytics and history services of new answer windows.
        capture::AnswerViewModel::Services answerServices;
        // How a screen is frozen for a capture.
        std::function<std::optional<QImage>(QScreen*)> grabScreen;
    };

    explicit WindowController(Parts parts, QObject* parent = nullptr);
    ~WindowController() override;

    // ---- Answer windows ---------------------------------------------------------------------

    // The answer windows that are open, in the order they opened; several may coexist.
    const QList<capture::AnswerWindow*>& answerWindows() const noexcept { return answerWindows_; }

    // Opens one answer window for the picture and the action; it starts its request as it shows.
    capture::AnswerWindow* showAnswerWindow(const QImage& image, const actions::CaptureAction& prompt);

    // Grows an answer window with its text: min(650, text height + 95) high, never lower than it is,
    // 400 wide, its top edge kept and never past the bottom of its screen's available area.
    void resizeAnswerWindow(capture::AnswerWindow* window, const QRect& textArea);

    // Drops the window from answerWindows() and closes it. Its request, if still running, goes on.
    void closeAnswerWindow(QWidget* window);

    // ---- Capture windows ----------------------------------------------------------------------

    // The capture windows that are open; non-empty while a capture is under way.
    const QList<QWidget*>& captureWindows() const noexcept { return captureWindows_; }

    // Starts a capture on the screen under the pointer (none holds it: logged, nothing opens):
    // freezes that screen, covers it with the capture window and binds Escape to
    // "captureScreenCancel". A request while a capture is under way is ignored (printed).
    void startCapture();
    // Ends the capture: frees Escape, closes the capture windows, resets and closes the action bar.
    void endCapture();

    // ---- Login, onboarding, permission and log windows ----------------------------------------

    // The login window, made on first demand and then reused for the whole run.
    AppWindow* loginWindow() const;

    // Opens the permission window; once access is granted the program comes to the front, the
    // window closes and onContinue runs (once). Closed by the user while access is missing, the
    // window quits the program.
    AppWindow* showPermissionWindow(std::function<void()> onContinue);
    // Opens the onboarding window; its button records that onboarding was seen, closes the
    // window and looks up the stored session, opening the login window when there is none.
    AppWindow* showOnboardingWindow();
    // Opens the login window, or brings the existing one to the front with its form as it was.
    AppWindow* showLoginWindow();
    // Opens one more log window over the records of the log files as they are now.
    AppWindow* showLogsWindow();

    // How the program quits when the permission window is closed without access.
    void setTerminateHandler(std::function<void()> terminate);

  private:
    // The user closed the permission window: the program quits while access is missing.
    void quitWithoutScreenAccess();

    Parts parts_;
    QList<capture::AnswerWindow*> answerWindows_;
    // Capture windows.
    void wireSelectionView(capture::SelectionOverlay* view);
    QList<QWidget*> captureWindows_;
    // Login, onboarding, permission and log windows.
    QPointer<AppWindow> loginWindow_;
    std::function<void()> terminate_;
};

} // namespace brivane::app
