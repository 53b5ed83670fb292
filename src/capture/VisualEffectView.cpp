/*
 * Hosts a VisualEffectBacking as a child that fills the widget and sits below its other children.
 * The Coordinator creates the backing with within-window blending. Each setter stores its value
 * and pushes all four settings, plus wantsLayer, to the backing through updatePlatformView. The
 * first Polish event does the same push if no setter has run yet.
 */
#include "capture/VisualEffectView.h"

#include <QEvent>
#include <QResizeEvent>

namespace brivane::capture {

// The backing is given host as its Qt parent, so the host widget owns and deletes it, not the
// coordinator.
VisualEffectView::Coordinator::Coordinator(QWidget* host) : visualEffectView_(new VisualEffectBacking(host)) {
    visualEffectView_->setBlendingMode(BlendingMode::withinWindow);
}

VisualEffectView::VisualEffectView(Material material, BlendingMode blendingMode, State state, bool emphasized,
                                   QWidget* parent)
    : QWidget(parent), material_(material), blendingMode_(blendingMode), state_(state), emphasized_(emphasized),
      coordinator_(makeCoordinator(this)), view_(makeView()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    view_->setGeometry(rect());
    view_->lower();
}

VisualEffectView::~VisualEffectView() = default;

std::unique_ptr<VisualEffectView::Coordinator> VisualEffectView::makeCoordinator(QWidget* host) {
    return std::make_unique<Coordinator>(host);
}

VisualEffectBacking* VisualEffectView::makeView() {
    return coordinator_->visualEffectView();
}

void VisualEffectView::updatePlatformView() {
    VisualEffectBacking* view = coordinator_->visualEffectView();
    view->setMaterial(material_);
    view->setBlendingMode(blendingMode_);
    view->setState(state_);
    view->setEmphasized(emphasized_);
    view->setWantsLayer(true);
    updated_ = true;
}

void VisualEffectView::setMaterial(Material material) {
    material_ = material;
    updatePlatformView();
}

void VisualEffectView::setBlendingMode(BlendingMode mode) {
    blendingMode_ = mode;
    updatePlatformView();
}

void VisualEffectView::setState(State state) {
    state_ = state;
    updatePlatformView();
}

void VisualEffectView::setEmphasized(bool emphasized) {
    emphasized_ = emphasized;
    updatePlatformView();
}

bool VisualEffectView::event(QEvent* event) {
    // The first update comes when the view is about to be shown.
    if (event->type() == QEvent::Polish && !updated_) updatePlatformView();
    return QWidget::event(event);
}

void VisualEffectView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Kept at the host's full size so the backdrop always covers it.
    view_->setGeometry(QRect(QPoint(0, 0), event->size()));
}

} // namespace brivane::capture
