#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

namespace brivane::test {

// Synthetic mouse input delivered straight to a widget (no QtTest needed). Points are in the
// widget's own coordinates; a null point means its centre.
class WidgetMouse {
  public:
    static void press(QWidget* widget, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton);
    static void move(QWidget* widget, QPoint to, Qt::MouseButtons held = Qt::LeftButton);
    static void release(QWidget* widget, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton);
    static void click(QWidget* widget, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton);
};

} // namespace brivane::test
