/*
 * Drives the glow overlay. The line timers pick new random stops, and setGradientStops starts a
 * timed cross-fade through GradientStopsTransition, with frameTimer_ calling drawFrame until the
 * fade ends. Each frame passes the current stops to GlowBorderRenderer. The frame is then either
 * composed straight into the window's backing store over pixels that paintEvent kept through
 * GlowUnderlay, or sent as an ordinary update(). The kept pixels hold only for the origin and
 * whole-number pixel scale they were taken at. They are dropped on show, resize and reparenting.
 * An event filter on the parent keeps the geometry and stacking order in step with it.
 */
#include "ui/GlowBorder.h"

#include "ui/GenerateGradientStops.h"
#include "ui/GlowModel.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brivane::ui {

GlowBorder::GlowBorder(QGradientStops initialStops, GlowModel* model, QWidget* parent)
    : QWidget(parent), gradientStops_(std::move(initialStops)), model_(model),
      thinLineTimer_(new QTimer(this)), blurredLineTimer_(new QTimer(this)),
      transition_(gradientStops_, gradientStops_), frameTimer_(new QTimer(this)) {
    thinLineTimer_->setInterval(kThinLineInterval);
    blurredLineTimer_->setInterval(kBlurredLineInterval);
    // The timers are only set up here. startLineTimer starts them, and each timeout restarts the
    // fade from whatever is drawn at that moment.
    connect(thinLineTimer_, &QTimer::timeout, this,
            [this] { setGradientStops(generateGradientStops(), kThinLineChange); });
    connect(blurredLineTimer_, &QTimer::timeout, this,
            [this] { setGradientStops(generateGradientStops(), kBlurredLineChange); });
    frameTimer_->setInterval(kFrameInterval);
    connect(frameTimer_, &QTimer::timeout, this, &GlowBorder::drawFrame);
    if (model_) {
        // Without its model nothing may drive the border any more.
        connect(model_, &QObject::destroyed, this, &GlowBorder::stopOwnTimers);
    }
    // Mouse events reach the widgets underneath, and no background is filled, so only the painted
    // band covers them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    followParent();
}

GlowBorder::~GlowBorder() = default;

QGradientStops GlowBorder::displayedStops() const {
    if (!changing_)
        return gradientStops_;
    // For example, 250 ms into a 500 ms change gives 0.5. The clamp holds 1 after the end until
    // drawFrame clears changing_. changeDuration_ is always positive while changing_ is set.
    const double progress = std::clamp(
        static_cast<double>(changeClock_.elapsed()) / static_cast<double>(changeDuration_.count()), 0.0, 1.0);
    return transition_.stopsAt(progress);
}

void GlowBorder::setGradientStops(const QGradientStops& stops, std::chrono::milliseconds duration) {
    // A change that replaces a running one starts from what is drawn now.
    const QGradientStops current = displayedStops();
    gradientStops_ = stops;
    transition_ = GradientStopsTransition(current, stops);
    // A zero or negative duration applies the stops at once and stops any frame pacing.
    if (duration.count() <= 0) {
        changing_ = false;
        frameTimer_->stop();
        drawFrame();
        return;
    }
    changing_ = true;
    changeDuration_ = duration;
    changeClock_.start();
    frameTimer_->start();
}

void GlowBorder::startLineTimer(Line line) {
    if (!model_)
        return;
    const bool thin = line == Line::thin;
    // The model's slot holds the timer of whichever border started that line first. Any later
    // border over the same model leaves its own timer idle.
    if ((thin ? model_->thinLineTimer() : model_->blurredLineTimer()) != nullptr)
        return;
    QTimer* timer = thin ? thinLineTimer_ : blurredLineTimer_;
    timer->start();
    if (thin) {
        // Registered with the model so that the model can stop it.
        model_->setThinLineTimer(timer);
    } else {
        model_->setBlurredLineTimer(timer);
    }
}

void GlowBorder::stopOwnTimers() {
    thinLineTimer_->stop();
    // Stops only this border's own timers, never the ones registered by other borders.
    blurredLineTimer_->stop();
}

void GlowBorder::followParent() {
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    parent->installEventFilter(this);
    // Covers the parent's whole rect and is raised above the current siblings. eventFilter keeps
    // both true afterwards.
    setGeometry(parent->rect());
    raise();
}

bool GlowBorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // A newly added child would stack above the border, so the border is raised again.
        if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

bool GlowBorder::event(QEvent* event) {
    // Detaches from the old parent before the switch, so its resizes stop moving this widget.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange) {
        forgetUnderlay();
        followParent();
    }
    return QWidget::event(event);
}

void GlowBorder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Whatever changed below while it was hidden is painted again with it.
    forgetUnderlay();
    // Each call is skipped if the model already drives that line.
    startLineTimer(Line::thin);
    startLineTimer(Line::blurred);
}

void GlowBorder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    forgetUnderlay();
}

void GlowBorder::forgetUnderlay() {
    // A scale of 0 never equals a valid pixelScale. Until paintEvent keeps pixels again,
    // drawOnItsOwn therefore falls back to update().
    underlayScale_ = 0;
    underlay_.reset(QSize(), 1);
}

void GlowBorder::prepareRenderer() {
    renderer_.setGeometry(size(), devicePixelRatioF());
    const QGradientStops stops = displayedStops();
    // The first call always applies the stops. After that, recolour, which rewrites every band
    // pixel, runs only when the stops differ.
    if (!stopsApplied_ || stops != renderedStops_) {
        stopsApplied_ = true;
        renderer_.setStops(stops);
        renderedStops_ = stops;
    }
}

void GlowBorder::drawFrame() {
    // Once the duration has elapsed, this last frame draws progress 1, which is the final stops,
    // and the timer stops.
    if (changing_ && changeClock_.elapsed() >= changeDuration_.count())
        changing_ = false;
    if (!changing_)
        frameTimer_->stop();
    if (!isVisible())
        return;
    ++framesDrawn_;
    prepareRenderer();
    if (!drawOnItsOwn())
        update(renderer_.paintedRegion());
}

int GlowBorder::pixelScale() const {
    // Kept pixels map to points only at a whole number of pixels per point.
    const double ratio = devicePixelRatioF();
    // Ratio 2.0 gives 2. Ratio 1.5 or 0.75 gives 0, which turns off the direct drawing path.
    return ratio >= 1.0 && std::floor(ratio) == ratio ? static_cast<int>(ratio) : 0;
}

QImage* GlowBorder::backingStoreImage() const {
    QBackingStore* store = window()->backingStore();
    // Only a backing store whose paint device is a QImage in a format GlowUnderlay supports
    // qualifies.
    auto* image = store != nullptr ? dynamic_cast<QImage*>(store->paintDevice()) : nullptr;
    return image != nullptr && GlowUnderlay::supports(image->format()) ? image : nullptr;
}

QImage* GlowBorder::paintedBackingStore(QPainter& painter) const {
    QImage* store = backingStoreImage();
    const QPaintEngine* engine = painter.paintEngine();
    const auto* painted = engine != nullptr ? dynamic_cast<const QImage*>(engine->paintDevice()) : nullptr;
    // A grab or a render into another device has no pixels of the window below.
    if (store == nullptr || painted == nullptr || painted->constBits() != std::as_const(*store).constBits())
        return nullptr;
    return store;
}

QList<QWidget*> GlowBorder::widgetsAbove() const {
    QList<QWidget*> above;
    const QWidget* top = window();
    for (const QWidget* child = this; child != top && child->parentWidget() != nullptr;
         child = child->parentWidget()) {
        const QObjectList& siblings = child->parentWidget()->children();
        // Children are kept in stacking order, the topmost last.
        for (auto it = std::find(siblings.begin(), siblings.end(), child) + 1; it < siblings.end(); ++it) {
            auto* sibling = qobject_cast<QWidget*>(*it);
            // Separate windows and hidden widgets draw nothing into this window's store.
            if (sibling != nullptr && !sibling->isWindow() && sibling->isVisible())
                above.append(sibling);
        }
    }
    return above;
}

bool GlowBorder::drawOnItsOwn() {
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    const QPoint origin = mapTo(top, QPoint(0, 0));
    const int scale = pixelScale();
    // Falls back to update() when there is no exposed window, when the scale is fractional, when
    // the kept pixels belong to another scale or origin, or when there is no image store.
    if (handle == nullptr || !handle->isExposed() || scale == 0 || scale != underlayScale_ ||
        origin != underlayOrigin_ || backingStoreImage() == nullptr)
        return false;
    const QRegion band = renderer_.paintedRegion();
    // The part of the band whose underlying pixels are kept can be composed directly.
    const QRegion own = band & underlay_.kept();
    // What is not kept yet goes the ordinary way.
    if (const QRegion rest = band - own; !rest.isEmpty())
        update(rest);
    if (own.isEmpty())
        return true;
    QBackingStore* store = top->backingStore();
    const QRegion inWindow = own.translated(origin);
    store->beginPaint(inWindow);
    QImage* image = backingStoreImage();
    // The image is looked up again after beginPaint and must hold this widget in device pixels.
    // For example, origin (10,20) and size 300×40 at scale 2 need the image to cover (20,40) to
    // (620,120).
    if (image == nullptr ||
        !QRect(QPoint(0, 0), image->size()).contains(QRect(origin * scale, size() * scale))) {
        // The window is between two sizes: the next paint of it draws this part.
        store->endPaint();
        update(own);
        return true;
    }
    // Writes the kept underlying pixels with the glow over them into the store image, limited to
    // the own region.
    underlay_.compose(*image, origin, renderer_.image(), own);
    // A widget above the glow (an answer window's size grip) is drawn over it again.
    for (QWidget* widget : widgetsAbove()) {
        const QPoint at = widget->mapTo(top, QPoint(0, 0));
        const QRegion over = inWindow & QRect(at, widget->size());
        if (!over.isEmpty()) {
            QPainter painter(image);
            widget->render(&painter, at, over.translated(-at), QWidget::DrawChildren);
        }
    }
    store->endPaint();
    // Only the region just written is pushed to the native window.
    store->flush(inWindow, handle);
    return true;
}

void GlowBorder::paintEvent(QPaintEvent* event) {
    prepareRenderer();
    QPainter painter(this);
    // Only the band is ever painted; the untouched middle is left out.
    const QRegion region = event->region().intersected(renderer_.paintedRegion());
    // The window's paint has just drawn the widgets below into its backing store: keep them.
    if (QImage* store = paintedBackingStore(painter); store != nullptr && pixelScale() != 0) {
        const QPoint origin = mapTo(window(), QPoint(0, 0));
        // Pixels kept for another position or scale no longer line up, so they are reset before
        // keeping new ones.
        if (origin != underlayOrigin_ || pixelScale() != underlayScale_) {
            underlay_.reset(size(), pixelScale());
            underlayOrigin_ = origin;
            underlayScale_ = pixelScale();
        }
        underlay_.keep(*store, origin, region);
    }
    const double ratio = devicePixelRatioF();
    for (const QRect& rect : region) {
        // Tall blends are handed to worker threads by the raster engine, which costs more in
        // wake-ups than the few pixels of a border strip; short bands stay on this thread.
        for (int top = rect.top(); top <= rect.bottom(); top += kPaintBandHeight) {
            // For example, a rect 100 high is drawn as bands of 48, 48 and 4 rows.
            const QRect band(rect.left(), top, rect.width(),
                             std::min(kPaintBandHeight, rect.bottom() - top + 1));
            // The source is in device pixels: a band (0,0,300,48) at ratio 2 reads (0,0,600,96)
            // from the image.
            painter.drawImage(QRectF(band), renderer_.image(),
                              QRectF(QPointF(band.topLeft()) * ratio, QSizeF(band.size()) * ratio));
        }
    }
}

} // namespace brivane::ui
