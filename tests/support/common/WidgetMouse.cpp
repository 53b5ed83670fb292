/*
 * Builds mouse events in widget coordinates with the matching global position and sends them
 * synchronously to the widget; a click is a press followed by a release at the same point.
 */
#include "support/WidgetMouse.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace brivane::test {

namespace {

QPointF resolve(QWidget* widget, QPoint at) {
    // QPoint(0,0) counts as null, so asking for the top-left corner gives the centre instead; for
    // a 100x40 widget that centre is (49,19).
    return at.isNull() ? QPointF(widget->rect().center()) : QPointF(at);
}

void send(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

void WidgetMouse::press(QWidget* widget, QPoint at, Qt::MouseButton button) {
    send(widget, QEvent::MouseButtonPress, resolve(widget, at), button, button);
}

void WidgetMouse::move(QWidget* widget, QPoint to, Qt::MouseButtons held) {
    send(widget, QEvent::MouseMove, QPointF(to), Qt::NoButton, held);
}

void WidgetMouse::release(QWidget* widget, QPoint at, Qt::MouseButton button) {
    send(widget, QEvent::MouseButtonRelease, resolve(widget, at), button, Qt::NoButton);
}

void WidgetMouse::click(QWidget* widget, QPoint at, Qt::MouseButton button) {
    press(widget, at, button);
    release(widget, at, button);
}

} // namespace brivane::test
