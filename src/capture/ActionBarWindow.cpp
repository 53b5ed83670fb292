#include "capture/ActionBarWindow.h"

#include "capture/ActionBar.h"
#include "ui/GlowModel.h"

#include <QWindow>

#include <cmath>

namespace brivane::capture {

ActionBarWindow::ActionBarWindow()
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      model_(new ActionBarModel(this)), glowModel_(new ui::GlowModel(this)) {
    // Clicking the bar leaves the focus where it is.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString());
    setupContent();
}

ActionBarWindow::~ActionBarWindow() = default;

void ActionBarWindow::setupContent() {
    view_ = new ActionBar(model_, glowModel_, this);
    view_->setGeometry(0, 0, kWidth, kHeight);
    setFixedSize(kWidth, kHeight);
}

void ActionBarWindow::resetState() {
    model_->resetSheets();
    glowModel_->stopTimers();
}

void ActionBarWindow::placeAt(QPointF globalTopLeft) {
    move(static_cast<int>(std::lround(globalTopLeft.x())), static_cast<int>(std::lround(globalTopLeft.y())));
    show();
    raise();
}

void ActionBarWindow::setAnchorWindow(QWidget* window) {
    // A window transient for the capture window is kept above it by the window manager.
    winId();
    if (QWindow* handle = windowHandle()) {
        handle->setTransientParent(window != nullptr ? window->windowHandle() : nullptr);
    }
}

} // namespace brivane::capture
