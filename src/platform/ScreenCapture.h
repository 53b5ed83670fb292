#pragma once

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <optional>

class QScreen;

namespace brivane::platform {

class X11ShmScreenGrabber;

// The screens, and a grab of one at its pixel density: the image carries the screen's scale as its
// device pixel ratio, so points map to pixels through it. The grab tries the shared-memory
// way first when it is given its grabber (the program keeps one).
class ScreenCapture {
  public:
    // The whole screen as it shows now, windows included; nothing when there is no screen or the
    // grab gives no picture (logged).
    static std::optional<QImage> grabScreen(QScreen* screen, X11ShmScreenGrabber* fast = nullptr);

    // A number naming the screen among the program's screens: its place in the screen list.
    // Nothing for no screen or a screen the application does not list.
    static std::optional<std::uint32_t> displayId(const QScreen* screen);

    // The screen whose geometry holds a global point (left and top edges inside, right and
    // bottom edges outside); nothing when no screen holds it.
    static QScreen* screenAt(const QPoint& globalPoint);
};

} // namespace brivane::platform
