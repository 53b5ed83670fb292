/*
 * Shows the frozen frame of one screen across the capture window, with a centred instruction label
 * above it. On the first show it starts a one-shot timer that creates the SelectionOverlay as a
 * child covering the whole view. A press on the overlay hides the instruction for good. Painting
 * is scaled to fill the view and keeps the aspect ratio, with a fast unscaled copy when the frame
 * already matches the view.
 */
#include "capture/ScreenPictureView.h"

#include "capture/SelectionOverlay.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace brivane::capture {

ScreenPictureView::ScreenPictureView(QImage frame, QScreen* screen, QWidget* parent)
    : QWidget(parent), frame_(std::move(frame)), screen_(screen), instruction_(new QLabel(this)) {
    // The widget paints every exposed pixel itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (screen != nullptr) {
        resize(screen->geometry().size());
    }

    instruction_->setText(tr("Click and drag to capture part of your screen"));
    QFont title = instruction_->font();
    title.setPointSizeF(26);
    instruction_->setFont(title);
    instruction_->setStyleSheet(
        QStringLiteral("QLabel { color: black; background: white; border-radius: 8px; padding: 16px; }"));
    instruction_->setAttribute(Qt::WA_TransparentForMouseEvents); // presses belong to the selection
    // Without polishing first, adjustSize would measure the label without the style sheet's
    // padding.
    instruction_->ensurePolished();                               // so the style sheet's padding counts
    instruction_->adjustSize();
}

QRectF ScreenPictureView::fillRect(const QSizeF& picture, const QSizeF& view) {
    if (picture.isEmpty() || view.isEmpty()) {
        return QRectF(QPointF(0, 0), view);
    }
    // The larger scale covers the view and crops the overflow. For example, a 1920×1080 picture in
    // a 1920×1200 view gets scale 1200/1080 ≈ 1.111, is drawn 2133.3×1200, and is offset by −106.7
    // in x.
    const double scale = std::max(view.width() / picture.width(), view.height() / picture.height());
    const QSizeF drawn = picture * scale;
    return QRectF(QPointF((view.width() - drawn.width()) / 2.0, (view.height() - drawn.height()) / 2.0),
                  drawn);
}

void ScreenPictureView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRectF view(rect());
    const QRectF target = frame_.isNull() ? QRectF() : fillRect(frame_.deviceIndependentSize(), view.size());
    // Black covers whatever the picture leaves bare, which is the whole view when there is no
    // frame, because target is then empty.
    if (!target.contains(view)) {
        painter.fillRect(event->rect(), Qt::black);
    }
    if (frame_.isNull()) {
        return;
    }
    // The usual case, the frame of this very screen: a plain copy of the exposed part, no scaling
    // (a 4K frame scaled through the smooth path costs several frames' time).
    if (target == view && frame_.deviceIndependentSize() == view.size()) {
        painter.drawImage(QPointF(0, 0), frame_);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame_);
}

void ScreenPictureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag keeps a later hide-and-show from starting a second timer.
    if (!delayStarted_) {
        delayStarted_ = true;
        QTimer::singleShot(kSelectionDelayMs, this, &ScreenPictureView::showSelectionView);
    }
}

void ScreenPictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the label centred, and keeps the overlay matching the view whenever the window changes
    // size.
    instruction_->move((width() - instruction_->width()) / 2, (height() - instruction_->height()) / 2);
    if (selectionView_ != nullptr) {
        selectionView_->setGeometry(rect());
    }
}

void ScreenPictureView::showSelectionView() {
    // Called by the timer and also callable directly, so the early return keeps it to a single
    // overlay.
    if (selectionView_ != nullptr) {
        return;
    }
    selectionView_ = new SelectionOverlay(screen_, frame_, this);
    connect(selectionView_, &SelectionOverlay::mousePressed, this, &ScreenPictureView::hideInstruction);
    selectionView_->setGeometry(rect());
    selectionView_->show();
    // The overlay is created after the label and would otherwise cover it.
    instruction_->raise();
    emit selectionViewShown(selectionView_);
}

void ScreenPictureView::hideInstruction() {
    if (!instructionVisible_) {
        return;
    }
    instructionVisible_ = false;
    instruction_->hide();
}

} // namespace brivane::capture
