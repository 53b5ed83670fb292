#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace brivane::test {

// A close as the window manager asks it (title-bar button, Alt+F4): the close event reaches the
// native window first, which hands it to the widget as a spontaneous one. (QWidget::close() and
// QWindow::close() are the program's own closes.)
class WindowManagerClose {
  public:
    static void send(QWidget& window) {
        window.winId();
        QCloseEvent event;
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
};

} // namespace brivane::test
