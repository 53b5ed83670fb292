/*
 * Renders an SVG file into icon images at whatever pixel size Qt asks for, recoloured to one tint
 * when the tint is valid and faded when disabled. paint, pixmap and scaledPixmap all go through
 * the private render, which parses the file again on every call, so nothing is cached between
 * sizes. The path and tint given at construction are the only state, and clone copies both.
 */
#include "ui/TintedSvgIconEngine.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <utility>

namespace brivane::ui {

TintedSvgIconEngine::TintedSvgIconEngine(QString path, QColor tint)
    : path_(std::move(path)), tint_(std::move(tint)) {}

QImage TintedSvgIconEngine::render(const QSize& pixelSize, QIcon::Mode mode) const {
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty size, or a file the renderer cannot read, yields a fully transparent image rather
    // than a null one.
    if (pixelSize.isEmpty())
        return image;
    QSvgRenderer renderer(path_);
    if (!renderer.isValid())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keep the drawing's aspect ratio, centred in the requested size.
    QSizeF drawn = renderer.defaultSize().toSizeF();
    // For example, a 24×16 drawing asked for at 32×32 becomes 32×21.3 and sits about 5.3 pixels
    // from the top.
    drawn.scale(QSizeF(pixelSize), Qt::KeepAspectRatio);
    const QRectF target(
        QPointF((pixelSize.width() - drawn.width()) / 2.0, (pixelSize.height() - drawn.height()) / 2.0),
        drawn);
    renderer.render(&painter, target);
    if (tint_.isValid()) {
        // SourceIn keeps each pixel's alpha and replaces its colour, so antialiased edges stay
        // soft in the tint colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint_);
    }
    if (mode == QIcon::Disabled) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // DestinationIn with alpha 102 multiplies every pixel's alpha by 0.4, whether or not the
        // image was tinted.
        painter.fillRect(image.rect(), QColor(0, 0, 0, 102));
    }
    return image;
}

void TintedSvgIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A 16×16 rect on a device with ratio 2 renders 32×32 pixels; the ratio set next makes
    // drawImage map them back onto the 16×16 rect.
    QImage image = render((QSizeF(rect.size()) * scale).toSize(), mode);
    image.setDevicePixelRatio(scale);
    painter->drawImage(rect, image);
}

QPixmap TintedSvgIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap TintedSvgIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) {
    QImage image = render((QSizeF(size) * scale).toSize(), mode);
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(std::move(image));
}

QSize TintedSvgIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    // The drawing scales to fit any requested size, so the requested size is reported back
    // unchanged.
    return size;
}

QIconEngine* TintedSvgIconEngine::clone() const {
    return new TintedSvgIconEngine(path_, tint_);
}

QString TintedSvgIconEngine::key() const {
    return QStringLiteral("brivane.tintedsvg");
}

bool TintedSvgIconEngine::isNull() {
    // Only the file's existence is checked; a file that exists but is not valid SVG still counts
    // as non-null and paints nothing.
    return !QFile::exists(path_);
}

} // namespace brivane::ui
