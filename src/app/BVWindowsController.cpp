/*
 * Tracks the open answer windows. showResultWindow builds a view model from the image and prompt
 * and wraps it in a floating window whose content view reports text-area growth and close requests
 * back here, then records the window. resizeResultWindow animates a recorded window toward the
 * frame that ResultWindowGeometry computes. closeResultWindow unlists, closes and later deletes a
 * window. Answer services are made on first use unless they were set beforehand.
 */
#include "app/BVWindowsController.h"

#include "capture/AnswerServices.h"
#include "capture/FloatingResultWindow2.h"
#include "capture/GlowEffectVM.h"
#include "capture/InputImageView.h"
#include "capture/ResultWindowGeometry.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScreen>

namespace brivane::app {

namespace {

constexpr int kGrowthMilliseconds = 200;
const char* const kGrowthAnimationName = "brivaneGrowthAnimation";

} // namespace

BVWindowsController& BVWindowsController::shared() {
    static BVWindowsController* const instance = new BVWindowsController();
    return *instance;
}

BVWindowsController::BVWindowsController() = default;

BVWindowsController::~BVWindowsController() {
    // std::exchange empties the member first, so any lookup made while windows are deleted finds
    // none.
    for (capture::FloatingResultWindow2* window : std::exchange(resultWindows_, {})) {
        delete window;
    }
}

// ---- Answer windows -----------------------------------------------------------------------------

void BVWindowsController::setAnswerServices(capture::AnswerViewModel::Services services) {
    answerServices_ = std::move(services);
}

const capture::AnswerViewModel::Services& BVWindowsController::answerServices() {
    // Services set before the first window are kept; otherwise defaults are made once and reused.
    if (!answerServices_) {
        answerServices_ = capture::AnswerServices::makeDefault();
    }
    return *answerServices_;
}

capture::FloatingResultWindow2* BVWindowsController::showResultWindow(const QImage& image,
                                                                      const capture::OAIPromts& prompt) {
    auto model = capture::AnswerViewModel::create(image, prompt, answerServices());
    // The callbacks hold QPointers, so a call arriving after the controller or the window is gone
    // does nothing.
    QPointer<BVWindowsController> controller(this);
    auto* window = new capture::FloatingResultWindow2([&](capture::FloatingResultWindow2* host) -> QWidget* {
        // The glow's timers belong to the window; its view stops them on close.
        auto* glowVM = new capture::GlowEffectVM(host);
        QPointer<capture::FloatingResultWindow2> weakHost(host);
        capture::InputImageView::Callbacks callbacks;
        callbacks.onTextAreaResized = [controller, weakHost](const QRect& textArea) {
            if (controller && weakHost) {
                controller->resizeResultWindow(weakHost.data(), textArea);
            }
        };
        callbacks.onCloseAction = [controller](QWidget* closing) {
            if (controller) {
                controller->closeResultWindow(closing);
            }
        };
        return new capture::InputImageView(model, host, glowVM, std::move(callbacks), host);
    });
    resultWindows_.append(window);
    return window;
}

void BVWindowsController::resizeResultWindow(capture::FloatingResultWindow2* window, const QRect& textArea) {
    // A window that was already closed here, or never made here, is ignored.
    if (window == nullptr || !resultWindows_.contains(window)) {
        return;
    }
    auto* animation = window->findChild<QPropertyAnimation*>(QLatin1String(kGrowthAnimationName),
                                                             Qt::FindDirectChildrenOnly);
    // While a growth step still runs, the frame it is heading for is the window's real size.
    QRect current = window->geometry();
    // Example: a run from height 200 to 260 that is stopped half way is treated as 260, so the new
    // frame is computed from 260 and not from the half-way height.
    if (animation != nullptr && animation->state() == QAbstractAnimation::Running) {
        current = animation->endValue().toRect();
        animation->stop();
    }
    const QScreen* screen = window->screen();
    // Without a screen, the current frame itself is passed as the bound.
    const QRect available = screen != nullptr ? screen->availableGeometry() : current;
    const QRect target = capture::ResultWindowGeometry::grownFrame(current, textArea.height(), available);
    // A stopped run whose new target equals the present frame stays stopped.
    if (target == window->geometry()) {
        return;
    }
    // There is one animation per window; it is found again by its object name and is owned by the
    // window.
    if (animation == nullptr) {
        animation = new QPropertyAnimation(window, "geometry", window);
        animation->setObjectName(QLatin1String(kGrowthAnimationName));
        animation->setDuration(kGrowthMilliseconds);
        animation->setEasingCurve(QEasingCurve::InQuad);
    }
    // Starting from the present frame keeps the step smooth even when an earlier run was cut
    // short.
    animation->setStartValue(window->geometry());
    animation->setEndValue(target);
    animation->start();
}

void BVWindowsController::closeResultWindow(QWidget* window) {
    auto* answerWindow = qobject_cast<capture::FloatingResultWindow2*>(window);
    // removeAll returns 0 for a window not in the list, so a second close request does nothing.
    if (answerWindow == nullptr || !resultWindows_.removeAll(answerWindow)) {
        return;
    }
    answerWindow->close();
    // Released once the close button's own click has returned.
    answerWindow->deleteLater();
}

} // namespace brivane::app
