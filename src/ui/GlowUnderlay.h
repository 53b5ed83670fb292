#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>

namespace brivane::ui {

// The pixels under a glow's band as the window's last paint left them, before the glow went on
// top. A frame of the glow alone is composed from them and the glow's own picture, so the
// widgets below are not painted again for it.
//
// Regions and points are in the glow's coordinates (points); images are in device pixels, an
// integer number of them per point.
class GlowUnderlay {
  public:
    // Forgets every pixel; the glow is now `size` points at `scale` device pixels per point.
    void reset(QSize size, int scale);

    // Keeps `region` of `source`, in which the glow's top left corner lies at `origin` (points).
    void keep(const QImage& source, QPoint origin, const QRegion& region);
    // The part of the glow whose pixels below are kept.
    const QRegion& kept() const noexcept { return kept_; }

    // Writes `glow` over the kept pixels into `target` (the glow at `origin`), within `region`;
    // the part of it that is not kept is left alone.
    void compose(QImage& target, QPoint origin, const QImage& glow, const QRegion& region) const;

    // Whether pixels of this format can be kept and written: 32 bits, premultiplied or opaque.
    static bool supports(QImage::Format format);

  private:
    QRect deviceRect(const QRect& rect) const;

    QImage pixels_;
    QRegion kept_;
    int scale_ = 1;
};

} // namespace brivane::ui
