#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <optional>

class QScreen;

namespace brivane::platform {
class X11ShmScreenGrabber;
} // namespace brivane::platform

namespace brivane::capture {

// The pictures a capture makes of the screen: the box cut out of a frozen frame at the frame's full
// pixel density, and JPEG and PNG files that record that density (s x 72 dots per inch), so a reader
// sizes a 2x picture back to its size in points. Points are the unit of every rectangle here; the
// grab itself is platform::ScreenCapture's.
class ScreenPicture {
  public:
    // The screen's scale factor printed as "Scale factor: 2.0" on standard output by the captures.
    static void printScaleFactor(double scale);

    // The part of an already grabbed frame under a rectangle in points (from the frame's top-left
    // corner), at the frame's full pixel density and clipped to it. No second grab, no re-encode.
    // Nothing when the rectangle lies wholly outside the frame.
    static std::optional<QImage> cropFrame(const QImage& frame, const QRectF& rect);

    // A rectangle of the screen in points from the screen's top-left corner, clipped to the screen.
    static std::optional<QImage> grabScreenRect(QScreen* screen, const QRectF& rect,
                                                platform::X11ShmScreenGrabber* fast = nullptr);

    // JPEG of the whole primary screen, recording its density; empty on failure (logged).
    static QByteArray captureMainScreen(platform::X11ShmScreenGrabber* fast = nullptr);
    // JPEG of the whole given screen (the frozen picture of the screen a capture covers).
    static QByteArray captureScreen(QScreen* screen, platform::X11ShmScreenGrabber* fast = nullptr);
    // PNG of a rectangle of the screen (points from its top-left corner); empty on failure (logged).
    static QByteArray captureScreenRect(QScreen* screen, const QRectF& rect,
                                        platform::X11ShmScreenGrabber* fast = nullptr);
};

} // namespace brivane::capture
