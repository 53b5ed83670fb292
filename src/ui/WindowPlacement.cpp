/*
 * Static helpers that place and raise the program's top-level widgets through Qt's screen and
 * window calls; they keep no state.
 */
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace brivane::ui {

void WindowPlacement::center(QWidget& window) {
    const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the window is left where it is.
    if (screen == nullptr) {
        return;
    }
    QRect frame(QPoint(), window.size());
    // The available geometry leaves out areas such as panels, so an 800×600 window on a 1920×1040
    // area lands at about (560, 220).
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void WindowPlacement::bringForward(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

void WindowPlacement::bringProgramForward() {
    QWidget* first = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip) {
            window->raise();
            // The first qualifying window in topLevelWidgets order is remembered, and only that
            // one is activated after all are raised.
            first = first != nullptr ? first : window;
        }
    }
    if (first != nullptr) {
        first->activateWindow();
    }
}

} // namespace brivane::ui
