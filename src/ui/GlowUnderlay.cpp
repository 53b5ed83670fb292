/*
 * Copies the device pixels under a glow's band out of a painted window image, then later blends
 * the glow's premultiplied picture over those saved pixels into a target image. reset sizes the
 * store and empties the kept region, keep copies rectangles in and grows that region, and compose
 * writes only where the requested, kept and target areas overlap. keep and compose both return
 * without work when the store is empty or an image is not 32-bit premultiplied or opaque.
 */
#include "ui/GlowUnderlay.h"

#include "ui/PremultipliedPixel.h"

#include <cstring>

namespace brivane::ui {

bool GlowUnderlay::supports(QImage::Format format) {
    return format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32;
}

void GlowUnderlay::reset(QSize size, int scale) {
    // A scale of zero or below falls back to 1, so deviceRect never multiplies by zero or a
    // negative number.
    scale_ = scale > 0 ? scale : 1;
    kept_ = QRegion();
    if (size.isEmpty()) {
        pixels_ = QImage();
        return;
    }
    const QSize pixels = size * scale_;
    // The image is reallocated only when the pixel size changes; its old contents count for
    // nothing because kept_ was just emptied.
    if (pixels_.size() != pixels) {
        pixels_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
}

QRect GlowUnderlay::deviceRect(const QRect& rect) const {
    return QRect(rect.topLeft() * scale_, rect.size() * scale_);
}

void GlowUnderlay::keep(const QImage& source, QPoint origin, const QRegion& region) {
    if (pixels_.isNull() || !supports(source.format())) {
        return;
    }
    // Only what lies inside both the glow and the source.
    const QRect sourceArea(-origin, source.size() / scale_);
    const QRegion wanted = region & QRect(QPoint(0, 0), pixels_.size() / scale_) & sourceArea;
    for (const QRect& rect : wanted) {
        const QRect area = deviceRect(rect);
        const QPoint from = area.topLeft() + origin * scale_;
        // One memcpy per row of each rectangle, because both images hold one QRgb per pixel.
        const auto bytes = static_cast<std::size_t>(area.width()) * sizeof(QRgb);
        for (int y = 0; y < area.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(from.y() + y)) + from.x();
            auto* out = reinterpret_cast<QRgb*>(pixels_.scanLine(area.y() + y)) + area.x();
            std::memcpy(out, in, bytes);
        }
    }
    kept_ += wanted;
}

void GlowUnderlay::compose(QImage& target, QPoint origin, const QImage& glow, const QRegion& region) const {
    if (pixels_.isNull() || !supports(target.format()) || glow.size() != pixels_.size() ||
        glow.format() != QImage::Format_ARGB32_Premultiplied) {
        return;
    }
    const QRect targetArea(-origin, target.size() / scale_);
    const QRegion drawn = region & kept_ & targetArea;
    for (const QRect& rect : drawn) {
        const QRect area = deviceRect(rect);
        const QPoint to = area.topLeft() + origin * scale_;
        for (int y = 0; y < area.height(); ++y) {
            const auto* below = reinterpret_cast<const QRgb*>(pixels_.constScanLine(area.y() + y)) + area.x();
            const auto* top = reinterpret_cast<const QRgb*>(glow.constScanLine(area.y() + y)) + area.x();
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(to.y() + y)) + to.x();
            for (int x = 0; x < area.width(); ++x) {
                out[x] = pixelOver(top[x], below[x]);
            }
        }
    }
}

} // namespace brivane::ui
