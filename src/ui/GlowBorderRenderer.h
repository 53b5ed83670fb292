#pragma once

#include <QGradientStops>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <array>
#include <vector>

namespace brivane::ui {

// Draws the glow border: a 0.5-point sharp line under a 3-point line blurred with radius 7,
// both along a rounded rectangle of radius 12 whose outer edge lies on the bounds, coloured
// by a conic gradient that starts at angle 0 (pointing right) and runs clockwise.
//
// The shape does not depend on the colours, so its coverage and the gradient position of
// every covered pixel are worked out once per size. Both lines share the colour at a pixel,
// so a new stop list only recolours that cached band of pixels through a lookup table:
// no blur and no gradient fill per frame.
class GlowBorderRenderer {
  public:
    static constexpr double kCornerRadius = 12.0;
    static constexpr double kSharpWidth = 0.5;
    static constexpr double kBlurWidth = 3.0;
    static constexpr double kBlurRadius = 7.0;

    // Sets the size in points and the device pixel ratio; rebuilds the shape when they change.
    void setGeometry(QSize size, double devicePixelRatio = 1.0);
    // Recolours the picture; stops may be in any order.
    void setStops(const QGradientStops& stops);

    // The picture at the current size and colours (transparent where nothing is drawn).
    const QImage& image() const noexcept { return image_; }
    // The part of the bounds (in points) that the border can cover; the rest stays transparent.
    const QRegion& paintedRegion() const noexcept { return paintedRegion_; }
    // Number of times the shape was built; it is built once per size.
    int shapeBuilds() const noexcept { return shapeBuilds_; }

    // Gradient position 0...1 of a point relative to the centre, clockwise from pointing right
    // with y pointing down.
    static double conicPosition(double dx, double dy);

  private:
    static constexpr int kLutSize = 1024;

    void buildShape();
    void recolour();

    QSize size_;
    double devicePixelRatio_ = 1.0;
    QGradientStops stops_;
    QImage image_;
    QRegion paintedRegion_;
    std::vector<quint32> offsets_;
    std::vector<quint16> lutIndex_;
    std::vector<quint8> coverage_;
    std::array<QRgb, kLutSize> lut_{};
    int shapeBuilds_ = 0;
};

} // namespace brivane::ui
