/*
 * A timer moves step_ through twelve positions while the widget is shown and stops it when hidden.
 * Each repaint draws a faint full ring and a 100-degree arc turned by the current step.
 */
#include "ui/BusyIndicator.h"

#include <QPainter>
#include <QPen>

namespace brivane::ui {

BusyIndicator::BusyIndicator(int diameter, QWidget* parent) : QWidget(parent) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // 1000 / 12 gives 83 ms, so one full turn takes about a second.
    timer_.setInterval(1000 / kSteps);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSteps;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is an eighth of the diameter, at least 2; insetting the ring by half a pen keeps the
    // whole stroke inside the widget.
    const qreal line = std::max<qreal>(2.0, width() / 8.0);
    const QRectF ring = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.2F);
    painter.setPen(QPen(track, line));
    painter.drawEllipse(ring);
    QPen arc(palette().color(QPalette::WindowText), line);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Angles in sixteenths of a degree, clockwise from the top.
    const int start = 90 * 16 - step_ * (360 * 16 / kSteps);
    painter.drawArc(ring, start, -100 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

} // namespace brivane::ui
