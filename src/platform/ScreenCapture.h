#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <cstdint>
#include <optional>

class QScreen;

namespace brivane::platform {

class X11ShmScreenGrabber;

// Pictures of the screen at its pixel density. A grabbed image carries the screen's scale as its
// device pixel ratio, so points (the unit of every rectangle here) map to pixels through it. The
// grabs try the shared-memory way first when they are given its grabber (the program keeps one).
class ScreenCapture {
  public:
    // The screen's scale factor printed as "Scale factor: 2.0" on standard output by the captures.
    static void printScaleFactor(double scale);

    // The whole screen as it shows now, windows included; nothing when there is no screen or the
    // grab gives no picture (logged).
    static std::optional<QImage> grabScreen(QScreen* screen, X11ShmScreenGrabber* fast = nullptr);

    // A rectangle of the screen in points from the screen's top-left corner, clipped to the screen.
    static std::optional<QImage> grabScreenRect(QScreen* screen, const QRectF& rect,
                                                X11ShmScreenGrabber* fast = nullptr);

    // The part of an already grabbed frame under a rectangle in points (from the frame's top-left
    // corner), at the frame's full pixel density and clipped to it. No second grab, no re-encode.
    // Nothing when the rectangle lies wholly outside the frame.
    static std::optional<QImage> cropFrame(const QImage& frame, const QRectF& rect);

    // JPEG of the whole primary screen, recording its density; empty on failure (logged).
    static QByteArray captureMainScreen(X11ShmScreenGrabber* fast = nullptr);
    // JPEG of the whole given screen (the frozen picture of the screen a capture covers).
    static QByteArray captureScreen(QScreen* screen, X11ShmScreenGrabber* fast = nullptr);
    // PNG of a rectangle of the screen (points from its top-left corner); empty on failure (logged).
    static QByteArray captureScreenRect(QScreen* screen, const QRectF& rect,
                                        X11ShmScreenGrabber* fast = nullptr);

    // A number naming the screen among the program's screens: its place in the screen list.
    // Nothing for no screen or a screen the application does not list.
    static std::optional<std::uint32_t> displayId(const QScreen* screen);

    // The screen whose geometry holds a global point (left and top edges inside, right and
    // bottom edges outside); nothing when no screen holds it.
    static QScreen* screenAt(const QPoint& globalPoint);
};

} // namespace brivane::platform
