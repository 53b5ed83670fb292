/*
 * Renders the glow into a premultiplied image in two stages. buildShape runs when the size or
 * pixel ratio changes. It strokes and blurs a wide line, strokes a thin sharp line and merges
 * their coverages. For each pixel with nonzero coverage it records the offset, the angle around
 * the centre as a colour-table index, and the 8-bit coverage. recolour rebuilds the kLutSize-entry
 * table from the sorted stops and writes only the recorded pixels, so a colour change costs one
 * table build plus one write per band pixel. paintedRegion_ gives callers the band's bounds in
 * points.
 */
#include "ui/GlowBorderRenderer.h"

#include "ui/ContinuousRoundedRect.h"
#include "ui/PremultipliedPixel.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivane::ui {
namespace {

// Coverage of a rounded-rectangle line stroked inside a w x h area placed at offset.
std::vector<float> strokeCoverage(int width, int height, double offset, double scale, QSizeF area,
                                  double lineWidth) {
    // The canvas serves only as a coverage mask, so the pen colour is irrelevant and only alpha is
    // read back.
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Qt::black, lineWidth * scale, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Insetting by half the line width keeps the whole stroke inside the area, and the corner
        // radius shrinks by the same amount.
        const double inset = lineWidth * scale / 2.0;
        const QRectF rect(offset + inset, offset + inset, area.width() * scale - 2 * inset,
                          area.height() * scale - 2 * inset);
        const double radius = std::max(0.0, GlowBorderRenderer::kCornerRadius * scale - inset);
        painter.drawPath(continuousRoundedRect(rect, radius));
    }
    // Row-major, so pixel (x, y) is at index y·width + x.
    std::vector<float> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<float>(qAlpha(line[x])) / 255.0F;
        }
    }
    return alpha;
}

// One running-sum box blur along rows (step 1) or columns (step = width).
void boxBlur(std::vector<float>& data, std::vector<float>& scratch, int lines, int length, size_t lineStep,
             size_t step, int radius) {
    // Averages 2r+1 samples, and samples outside the line count as 0. For example, r = 2 divides
    // by 5.
    const float norm = 1.0F / static_cast<float>(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        const size_t base = static_cast<size_t>(line) * lineStep;
        auto at = [&](int i) -> float {
            if (i < 0 || i >= length)
                return 0.0F;
            return data[base + static_cast<size_t>(i) * step];
        };
        float sum = 0.0F;
        // Primes the sum with the window [-r, r] centred on index 0.
        for (int i = -radius; i <= radius; ++i)
            sum += at(i);
        for (int i = 0; i < length; ++i) {
            scratch[static_cast<size_t>(i)] = sum * norm;
            // Slides the window by adding the sample that enters and dropping the one that leaves.
            sum += at(i + radius + 1) - at(i - radius);
        }
        // The results go through scratch because writing in place would feed already-blurred
        // values into later window sums.
        for (int i = 0; i < length; ++i)
            data[base + static_cast<size_t>(i) * step] = scratch[static_cast<size_t>(i)];
    }
}

// Gaussian blur with the given standard deviation, as three box blurs per direction.
void gaussianBlur(std::vector<float>& data, int width, int height, double sigma) {
    // Box widths whose three passes give the wanted variance.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    // For example, σ = 4 gives ideal √65 ≈ 8.06. Lower becomes 8, then 7 to make it odd, and upper
    // becomes 9.
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    // With σ = 4, m = (192 − 147 − 84 − 9)/(−32) = 1.5, which rounds to 2. That makes two passes
    // of width 7 (radius 3) and one of width 9 (radius 4).
    const int lowerPasses = static_cast<int>(std::lround(m));
    // Sized for the longer of a row or a column, so both directions can share it.
    std::vector<float> scratch(static_cast<size_t>(std::max(width, height)));
    for (int pass = 0; pass < 3; ++pass) {
        const int radius = ((pass < lowerPasses) ? lower : upper) / 2;
        boxBlur(data, scratch, height, width, static_cast<size_t>(width), 1, radius);
        boxBlur(data, scratch, width, height, 1, static_cast<size_t>(width), radius);
    }
}

QRgb mixRgb(const QColor& a, const QColor& b, double t) {
    auto channel = [t](double x, double y) {
        // Interpolates each channel in 0…1 and scales it to 0…255. For example, 0.2 to 0.6 at t =
        // 0.5 gives 0.4, which is 102.
        return static_cast<int>(std::lround((x + (y - x) * t) * 255.0));
    };
    return qRgba(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()),
                 channel(a.alphaF(), b.alphaF()));
}

} // namespace

// Screen angle as a fraction of a turn: right (1,0) gives 0, below (0,1) gives 0.25, left (−1,0)
// gives 0.5 and above (0,−1) gives 0.75.
double GlowBorderRenderer::conicPosition(double dx, double dy) {
    // With y pointing down, atan2 grows clockwise on screen.
    double angle = std::atan2(dy, dx);
    if (angle < 0)
        angle += 2.0 * std::numbers::pi;
    return std::clamp(angle / (2.0 * std::numbers::pi), 0.0, 1.0);
}

void GlowBorderRenderer::setGeometry(QSize size, double devicePixelRatio) {
    // Skips the costly rebuild while nothing has changed and an image already exists.
    if (size == size_ && devicePixelRatio == devicePixelRatio_ && !image_.isNull())
        return;
    size_ = size;
    // A non-positive ratio is treated as 1.
    devicePixelRatio_ = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    buildShape();
    recolour();
}

void GlowBorderRenderer::setStops(const QGradientStops& stops) {
    stops_ = stops;
    // recolour's single pass over the table needs the stops in ascending order.
    std::stable_sort(stops_.begin(), stops_.end(),
                     [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
    recolour();
}

void GlowBorderRenderer::buildShape() {
    ++shapeBuilds_;
    offsets_.clear();
    lutIndex_.clear();
    coverage_.clear();
    paintedRegion_ = QRegion();
    // For example, 300×40 points at ratio 1.5 gives 450×60 pixels.
    const int width = static_cast<int>(std::ceil(size_.width() * devicePixelRatio_));
    const int height = static_cast<int>(std::ceil(size_.height() * devicePixelRatio_));
    // An empty size leaves a null image and an empty region, and recolour then returns straight
    // away.
    if (width <= 0 || height <= 0) {
        image_ = QImage();
        return;
    }
    image_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(devicePixelRatio_);
    image_.fill(Qt::transparent);

    // The blur spreads past the bounds too; a margin keeps the inside of the blur right.
    const double sigma = kBlurRadius * devicePixelRatio_;
    // Three standard deviations of padding hold nearly all of the Gaussian, so the blur near the
    // edges sees the stroke's true surroundings.
    const int pad = static_cast<int>(std::ceil(3.0 * sigma));
    const int paddedWidth = width + 2 * pad;
    const int paddedHeight = height + 2 * pad;
    std::vector<float> blurred =
        strokeCoverage(paddedWidth, paddedHeight, pad, devicePixelRatio_, QSizeF(size_), kBlurWidth);
    gaussianBlur(blurred, paddedWidth, paddedHeight, sigma);
    const std::vector<float> sharp =
        strokeCoverage(width, height, 0, devicePixelRatio_, QSizeF(size_), kSharpWidth);

    const double centreX = width / 2.0;
    const double centreY = height / 2.0;
    int depth = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float top = blurred[static_cast<size_t>(y + pad) * static_cast<size_t>(paddedWidth) +
                                      static_cast<size_t>(x + pad)];
            const float bottom =
                sharp[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // The blurred line lies over the sharp one in the same colour.
            const float alpha = std::clamp(top + bottom * (1.0F - top), 0.0F, 1.0F);
            const auto alpha8 = static_cast<int>(std::lround(alpha * 255.0F));
            // Pixels that round to zero stay transparent and are not recorded, so recolour never
            // touches them.
            if (alpha8 == 0)
                continue;
            const double position = conicPosition(x + 0.5 - centreX, y + 0.5 - centreY);
            offsets_.push_back(static_cast<quint32>(y * width + x));
            // The index can reach kLutSize only at position 1.0, so it is held to the last entry.
            lutIndex_.push_back(
                static_cast<quint16>(std::min(kLutSize - 1, static_cast<int>(position * kLutSize))));
            coverage_.push_back(static_cast<quint8>(alpha8));
            // depth ends up as one more than the largest distance from the nearest edge of any
            // recorded pixel, which is how far the band reaches inward.
            depth = std::max(depth, std::min({x, y, width - 1 - x, height - 1 - y}) + 1);
        }
    }
    // Points that the band can reach: the bounds without the untouched middle.
    const int depthPoints = static_cast<int>(std::ceil(depth / devicePixelRatio_)) + 1;
    const QRect bounds(QPoint(0, 0), size_);
    paintedRegion_ = QRegion(bounds);
    const QRect middle = bounds.adjusted(depthPoints, depthPoints, -depthPoints, -depthPoints);
    // If the band reaches the centre, the middle rect is invalid and the whole bounds stay in the
    // region.
    if (middle.isValid())
        paintedRegion_ -= QRegion(middle);
}

void GlowBorderRenderer::recolour() {
    if (image_.isNull())
        return;
    // Outside the first and last stops the gradient keeps their colours. One pass over the
    // table with a moving stop index.
    qsizetype next = 0;
    for (int i = 0; i < kLutSize; ++i) {
        // Each table entry samples the centre of its slot.
        const double position = (i + 0.5) / kLutSize;
        QRgb colour = qRgba(0, 0, 0, 0);
        if (!stops_.isEmpty()) {
            // Positions only increase, so next only moves forward and ends at the first stop at or
            // after the position.
            while (next < stops_.size() && stops_[next].first < position)
                ++next;
            // Before the first stop and after the last, the gradient keeps the end colours.
            if (next == 0) {
                colour = stops_.front().second.rgba();
            } else if (next == stops_.size()) {
                colour = stops_.back().second.rgba();
            } else {
                const QGradientStop& a = stops_[next - 1];
                const QGradientStop& b = stops_[next];
                const double span = b.first - a.first;
                // Coincident stops take the later colour, which also avoids dividing by zero.
                colour =
                    span <= 0 ? b.second.rgba() : mixRgb(a.second, b.second, (position - a.first) / span);
            }
        }
        lut_[static_cast<size_t>(i)] = colour;
    }
    for (QRgb& colour : lut_)
        colour = qPremultiply(colour);
    auto* pixels = reinterpret_cast<QRgb*>(image_.bits());
    const size_t count = offsets_.size();
    for (size_t i = 0; i < count; ++i)
        pixels[offsets_[i]] = scaledPixel(lut_[lutIndex_[i]], coverage_[i]);
}

} // namespace brivane::ui
