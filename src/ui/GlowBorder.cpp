#include "ui/GlowBorder.h"

#include "ui/GenerateGradientStops.h"
#include "ui/GlowModel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace brivane::ui {

GlowBorder::GlowBorder(QGradientStops initialStops, GlowModel* model, QWidget* parent)
    : QWidget(parent), gradientStops_(std::move(initialStops)), model_(model),
      thinLineTimer_(new QTimer(this)), blurredLineTimer_(new QTimer(this)),
      transition_(gradientStops_, gradientStops_), animation_(new QVariantAnimation(this)) {
    thinLineTimer_->setInterval(kTimer1Interval);
    blurredLineTimer_->setInterval(kTimer2Interval);
    connect(thinLineTimer_, &QTimer::timeout, this,
            [this] { setGradientStops(generateGradientStops(), kTimer1Animation); });
    connect(blurredLineTimer_, &QTimer::timeout, this,
            [this] { setGradientStops(generateGradientStops(), kTimer2Animation); });
    if (model_) {
        // Without its model nothing may drive the border any more.
        connect(model_, &QObject::destroyed, this, &GlowBorder::stopOwnTimers);
    }
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    // The curve is applied per stop list by the transition; the animation only counts time.
    animation_->setEasingCurve(QEasingCurve::Linear);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this] {
        // Only the band can change; the middle stays untouched.
        update(renderer_.paintedRegion());
    });
    followParent();
}

GlowBorder::~GlowBorder() = default;

QGradientStops GlowBorder::displayedStops() const {
    if (animation_->state() != QAbstractAnimation::Running)
        return gradientStops_;
    return transition_.stopsAt(animation_->currentValue().toDouble());
}

bool GlowBorder::isAnimating() const {
    return animation_->state() == QAbstractAnimation::Running;
}

void GlowBorder::setGradientStops(const QGradientStops& stops, std::chrono::milliseconds duration) {
    // A change that replaces a running one starts from what is drawn now.
    const QGradientStops current = displayedStops();
    animation_->stop();
    gradientStops_ = stops;
    transition_ = GradientStopsTransition(current, stops);
    if (duration.count() <= 0) {
        update();
        return;
    }
    animation_->setDuration(static_cast<int>(duration.count()));
    animation_->start();
}

void GlowBorder::startTimer1() {
    startTimer(true);
}

void GlowBorder::startTimer2() {
    startTimer(false);
}

void GlowBorder::startTimer(bool first) {
    if (!model_)
        return;
    if ((first ? model_->timer1() : model_->timer2()) != nullptr)
        return;
    QTimer* timer = first ? thinLineTimer_ : blurredLineTimer_;
    timer->start();
    if (first) {
        model_->setTimer1(timer);
    } else {
        model_->setTimer2(timer);
    }
}

void GlowBorder::stopOwnTimers() {
    thinLineTimer_->stop();
    blurredLineTimer_->stop();
}

void GlowBorder::followParent() {
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    raise();
}

bool GlowBorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

bool GlowBorder::event(QEvent* event) {
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange)
        followParent();
    return QWidget::event(event);
}

void GlowBorder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The thin line starts the first timer, the blurred line the second.
    startTimer1();
    startTimer2();
}

void GlowBorder::paintEvent(QPaintEvent* event) {
    renderer_.setGeometry(size(), devicePixelRatioF());
    const QGradientStops stops = displayedStops();
    if (!stopsApplied_ || stops != renderedStops_) {
        stopsApplied_ = true;
        renderer_.setStops(stops);
        renderedStops_ = stops;
    }
    QPainter painter(this);
    const QRegion region = event->region().intersected(renderer_.paintedRegion());
    const double ratio = devicePixelRatioF();
    for (const QRect& rect : region) {
        // Tall blends are handed to worker threads by the raster engine, which costs more in
        // wake-ups than the few pixels of a border strip; short bands stay on this thread.
        for (int top = rect.top(); top <= rect.bottom(); top += kPaintBandHeight) {
            const QRect band(rect.left(), top, rect.width(),
                             std::min(kPaintBandHeight, rect.bottom() - top + 1));
            painter.drawImage(QRectF(band), renderer_.image(),
                              QRectF(QPointF(band.topLeft()) * ratio, QSizeF(band.size()) * ratio));
        }
    }
}

} // namespace brivane::ui
