#include "capture/PopupButtonsWindow.h"

#include "capture/GlowEffectVM.h"
#include "capture/PopupsButtonView.h"

#include <QWindow>

#include <cmath>

namespace brivane::capture {

PopupButtonsWindow& PopupButtonsWindow::shared() {
    static auto* instance = new PopupButtonsWindow(); // kept for the whole run
    return *instance;
}

PopupButtonsWindow::PopupButtonsWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      vm_(new PopupsButtonViewModel(this)), vmGlow_(new GlowEffectVM(this)) {
    // Clicking the bar leaves the focus where it is.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString());
    setupContent();
}

PopupButtonsWindow::~PopupButtonsWindow() = default;

void PopupButtonsWindow::setupContent() {
    view_ = new PopupsButtonView(vm_, vmGlow_, this);
    view_->setGeometry(0, 0, kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
}

void PopupButtonsWindow::resetState() {
    vm_->resetSheets();
    vmGlow_->stopTimers();
}

void PopupButtonsWindow::placeAt(QPointF globalTopLeft) {
    move(static_cast<int>(std::lround(globalTopLeft.x())), static_cast<int>(std::lround(globalTopLeft.y())));
    show();
    raise();
}

void PopupButtonsWindow::setAnchorWindow(QWidget* window) {
    // A window transient for the capture window is kept above it by the window manager.
    winId();
    if (QWindow* handle = windowHandle()) {
        handle->setTransientParent(window != nullptr ? window->windowHandle() : nullptr);
    }
}

} // namespace brivane::capture
