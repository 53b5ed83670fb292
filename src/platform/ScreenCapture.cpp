#include "platform/ScreenCapture.h"

#include "platform/X11ShmScreenGrabber.h"

#include "brivane/logger/Log.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <string>

namespace brivane::platform {

std::optional<QImage> ScreenCapture::grabScreen(QScreen* screen, X11ShmScreenGrabber* fast) {
    if (screen == nullptr) {
        logger::log("Unable to get a screen to capture", logger::Level::error);
        return std::nullopt;
    }
    // On a local X server the shared-memory way is several times faster; it copes with no other case.
    if (fast != nullptr) {
        if (auto picture = fast->grab(screen)) {
            return picture;
        }
    }
    const QPixmap pixmap = screen->grabWindow(0);
    if (pixmap.isNull()) {
        logger::log("The screen grab of " + screen->name().toStdString() + " gave no picture",
                    logger::Level::error);
        return std::nullopt;
    }
    QImage image = pixmap.toImage();
    // grabWindow already gives pixels at the screen's density; make the ratio explicit so that
    // point rectangles map to those pixels.
    const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    image.setDevicePixelRatio(ratio);
    return image;
}

std::optional<std::uint32_t> ScreenCapture::displayId(const QScreen* screen) {
    if (screen == nullptr) {
        return std::nullopt;
    }
    const auto screens = QGuiApplication::screens();
    const auto index = screens.indexOf(const_cast<QScreen*>(screen));
    if (index < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(index);
}

QScreen* ScreenCapture::screenAt(const QPoint& globalPoint) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(globalPoint)) {
            return screen;
        }
    }
    return nullptr;
}

} // namespace brivane::platform
