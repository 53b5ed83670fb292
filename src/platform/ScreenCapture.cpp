#include "platform/ScreenCapture.h"

#include "platform/DecimalText.h"
#include "platform/ImageEncoder.h"
#include "platform/X11ShmScreenGrabber.h"

#include "brivane/logger/Log.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <string>

namespace brivane::platform {

namespace {

// Point rectangle -> pixel rectangle of an image with the given pixel ratio, clipped to the image.
QRect pixelRect(const QImage& image, const QRectF& rect) {
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const QRectF r = rect.normalized();
    const int left = static_cast<int>(std::lround(r.left() * ratio));
    const int top = static_cast<int>(std::lround(r.top() * ratio));
    const int right = static_cast<int>(std::lround(r.right() * ratio));
    const int bottom = static_cast<int>(std::lround(r.bottom() * ratio));
    // From corners, not from a size, so no pixel is lost or added at either end.
    const QRect pixels(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return pixels.intersected(image.rect());
}

} // namespace

void ScreenCapture::printScaleFactor(double scale) {
    const std::string line = "Scale factor: " + DecimalText::of(scale) + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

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

std::optional<QImage> ScreenCapture::grabScreenRect(QScreen* screen, const QRectF& rect,
                                                    X11ShmScreenGrabber* fast) {
    const auto frame = grabScreen(screen, fast);
    if (!frame) {
        return std::nullopt;
    }
    return cropFrame(*frame, rect);
}

std::optional<QImage> ScreenCapture::cropFrame(const QImage& frame, const QRectF& rect) {
    if (frame.isNull()) {
        logger::log("There is no frozen picture to take the box from", logger::Level::error);
        return std::nullopt;
    }
    const QRect pixels = pixelRect(frame, rect);
    if (pixels.isEmpty()) {
        logger::log("The box lies outside the captured screen", logger::Level::error);
        return std::nullopt;
    }
    QImage part = frame.copy(pixels);
    part.setDevicePixelRatio(frame.devicePixelRatio());
    // The box records its screen's density, which its JPEG and PNG files then carry.
    const int dotsPerMeter = ImageEncoder::dotsPerMeter(ImageEncoder::dpiForScale(frame.devicePixelRatio()));
    part.setDotsPerMeterX(dotsPerMeter);
    part.setDotsPerMeterY(dotsPerMeter);
    return part;
}

QByteArray ScreenCapture::captureMainScreen(X11ShmScreenGrabber* fast) {
    return captureScreen(QGuiApplication::primaryScreen(), fast);
}

QByteArray ScreenCapture::captureScreen(QScreen* screen, X11ShmScreenGrabber* fast) {
    if (screen == nullptr) {
        logger::log("Unable to get a screen", logger::Level::error);
        return {};
    }
    printScaleFactor(screen->devicePixelRatio());
    const auto frame = grabScreen(screen, fast);
    if (!frame) {
        return {};
    }
    return ImageEncoder::jpeg(*frame, ImageEncoder::dpiForScale(screen->devicePixelRatio()));
}

QByteArray ScreenCapture::captureScreenRect(QScreen* screen, const QRectF& rect, X11ShmScreenGrabber* fast) {
    if (screen == nullptr) {
        logger::log("Unable to get a screen", logger::Level::error);
        return {};
    }
    printScaleFactor(screen->devicePixelRatio());
    const auto part = grabScreenRect(screen, rect, fast);
    if (!part) {
        return {};
    }
    return ImageEncoder::png(*part, ImageEncoder::dpiForScale(screen->devicePixelRatio()));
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
