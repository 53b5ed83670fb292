/*
 * Wraps an ExpandableButtonLabel in a 5-point margin and widens or narrows it as the pointer
 * enters or leaves. Hover events go through setHovering, which shows or hides the text and
 * retargets a SpringMotion toward 1 or 0. The QVariantAnimation only sets the frame rate: each
 * tick calls step(), which samples the spring at the elapsed-clock time and passes the value to
 * the label as its expansion. The ticker stops when the spring settles, or after its 2 s run, and
 * either way the label snaps to the spring's target.
 */
#include "ui/ExpandableButton.h"

#include "ui/ColorScheme.h"
#include "ui/ExpandableButtonLabel.h"
#include "ui/InstantHoverStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace brivane::ui {

ExpandableButton::ExpandableButton(const QString& text, const QString& systemImage, double width,
                                   double height, QWidget* parent)
    : QWidget(parent), label_(new ExpandableButtonLabel(systemImage, QSizeF(width, height), this)),
      modifier_(InstantHoverStyle::apply(label_, colorSchemeOf(palette()))),
      ticker_(new QVariantAnimation(this)) {
    // Without this attribute the widget gets no hover events, and event() would never change the
    // hover state.
    setAttribute(Qt::WA_Hover);
    label_->setText(text);
    label_->setExpansion(0.0);
    auto* layout = new QHBoxLayout(this);
    // The margin belongs to this widget, not to the label, so the pointer inside the ring around
    // the label still counts as hovering.
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(0);
    layout->addWidget(label_, 0, Qt::AlignCenter);
    // Re-emits the label's click as this widget's clicked().
    connect(label_, &QAbstractButton::clicked, this, &ExpandableButton::clicked);
    clock_.start();
    // The animation only paces the frames; the spring gives the values.
    ticker_->setStartValue(0.0);
    ticker_->setEndValue(1.0);
    // 2 s is only an upper bound: step() normally stops the ticker earlier, once the spring
    // settles.
    ticker_->setDuration(2000);
    connect(ticker_, &QVariantAnimation::valueChanged, this, [this] { step(); });
    connect(ticker_, &QVariantAnimation::finished, this, [this] { label_->setExpansion(spring_.target()); });
}

ExpandableButton::~ExpandableButton() = default;

double ExpandableButton::now() const {
    // Seconds since construction. Every call to retarget, valueAt and isSettledAt uses this same
    // time base.
    return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

bool ExpandableButton::isAnimating() const {
    return ticker_->state() == QAbstractAnimation::Running;
}

void ExpandableButton::finishAnimation() {
    ticker_->stop();
    // The running motion is replaced by a new spring built at the current target.
    spring_ = SpringMotion(kSpringResponse, kSpringDamping, spring_.target());
    label_->setExpansion(spring_.target());
}

bool ExpandableButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // Every position inside re-asserts the state.
        setHovering(true);
        break;
    case QEvent::HoverLeave:
        setHovering(false);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ExpandableButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        modifier_->setColorScheme(colorSchemeOf(palette()));
}

void ExpandableButton::setHovering(bool hovering) {
    const bool changed = hovering != isHovering_;
    isHovering_ = hovering;
    // Text visibility is updated on every call, before the early return. The text appears at once,
    // and the label's clipping hides what does not fit yet.
    label_->setTextShown(hovering);
    const double target = hovering ? 1.0 : 0.0;
    // HoverMove calls this for every pointer move. Skipping when neither the state nor the target
    // changes keeps those calls from restarting the spring or re-emitting hoveringChanged.
    if (!changed && spring_.target() == target)
        return;
    spring_.retarget(target, now());
    // A ticker that is already running keeps going, and its next tick samples the retargeted
    // spring.
    if (ticker_->state() != QAbstractAnimation::Running)
        ticker_->start();
    emit hoveringChanged(hovering);
}

void ExpandableButton::step() {
    const double t = now();
    // Once settled, the exact target is set, so the final width carries no leftover fraction of
    // the motion.
    if (spring_.isSettledAt(t)) {
        ticker_->stop();
        label_->setExpansion(spring_.target());
        return;
    }
    label_->setExpansion(spring_.valueAt(t));
}

} // namespace brivane::ui
