/*
 * Opens, grows and closes answer windows, keeping answerWindows_ as the windows this controller
 * still manages. showAnswerWindow builds a view model and the window's view, and that view's
 * resize and close signals call back into resizeAnswerWindow and closeAnswerWindow; both ignore
 * any window no longer in the list. Each window's growth runs through one geometry animation,
 * found again by its object name.
 */
#include "app/WindowController.h"

#include "capture/AnswerView.h"
#include "capture/AnswerWindow.h"
#include "capture/AnswerWindowGeometry.h"
#include "ui/GlowModel.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScreen>

namespace brivane::app {

namespace {

constexpr int kGrowthMilliseconds = 200;
// Lets resizeAnswerWindow find a window's animation among its direct children without storing it.
const char* const kGrowthAnimationName = "brivaneGrowthAnimation";

} // namespace

WindowController::WindowController(Parts parts, QObject* parent)
    : QObject(parent), parts_(std::move(parts)) {}

WindowController::~WindowController() {
    // The list is emptied before the deletes, so a resize or close reached during destruction
    // finds no entry.
    for (capture::AnswerWindow* window : std::exchange(answerWindows_, {})) {
        delete window;
    }
}

// ---- Answer windows -----------------------------------------------------------------------------

capture::AnswerWindow* WindowController::showAnswerWindow(const QImage& image,
                                                          const actions::CaptureAction& prompt) {
    auto model = capture::AnswerViewModel::create(image, prompt, parts_.answerServices);
    // The factory receives the host window; the glow model and view are parented to it and go with
    // it.
    auto* window = new capture::AnswerWindow([&](capture::AnswerWindow* host) -> QWidget* {
        // The glow's timers belong to the window; its view stops them on close.
        auto* glowModel = new ui::GlowModel(host);
        auto* view = new capture::AnswerView(model, host, glowModel, host);
        connect(view, &capture::AnswerView::textAreaResized, this,
                [this, host](const QRect& textArea) { resizeAnswerWindow(host, textArea); });
        connect(view, &capture::AnswerView::windowCloseRequested, this, &WindowController::closeAnswerWindow);
        return view;
    });
    answerWindows_.append(window);
    return window;
}

void WindowController::resizeAnswerWindow(capture::AnswerWindow* window, const QRect& textArea) {
    // A window already dropped by closeAnswerWindow ignores late resize signals.
    if (window == nullptr || !answerWindows_.contains(window)) {
        return;
    }
    auto* animation = window->findChild<QPropertyAnimation*>(QLatin1String(kGrowthAnimationName),
                                                             Qt::FindDirectChildrenOnly);
    // While a growth step still runs, the frame it is heading for is the window's real size.
    QRect current = window->geometry();
    // Growing again mid-step measures from the frame being headed for, and the new step starts
    // from the window's present geometry, so the motion continues without a jump.
    if (animation != nullptr && animation->state() == QAbstractAnimation::Running) {
        current = animation->endValue().toRect();
        animation->stop();
    }
    const QScreen* screen = window->screen();
    // Without a screen, the current frame serves as the available area.
    const QRect available = screen != nullptr ? screen->availableGeometry() : current;
    const QRect target = capture::AnswerWindowGeometry::grownFrame(current, textArea.height(), available);
    if (target == window->geometry()) {
        return;
    }
    // Created once per window and parented to it, so it is freed with the window and reused for
    // later steps.
    if (animation == nullptr) {
        animation = new QPropertyAnimation(window, "geometry", window);
        animation->setObjectName(QLatin1String(kGrowthAnimationName));
        animation->setDuration(kGrowthMilliseconds);
        animation->setEasingCurve(QEasingCurve::InQuad);
    }
    animation->setStartValue(window->geometry());
    animation->setEndValue(target);
    animation->start();
}

void WindowController::closeAnswerWindow(QWidget* window) {
    auto* answerWindow = qobject_cast<capture::AnswerWindow*>(window);
    // removeAll returns 0 for a window that is unmanaged or already closed, so a second close
    // request does nothing.
    if (answerWindow == nullptr || !answerWindows_.removeAll(answerWindow)) {
        return;
    }
    answerWindow->close();
    // Released once the close button's own click has returned.
    answerWindow->deleteLater();
}

} // namespace brivane::app
