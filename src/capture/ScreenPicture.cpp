/*
 * Makes pictures of a screen from frames that platform::ScreenCapture grabs, optionally through
 * the given fast grabber. cropFrame cuts a rectangle given in points out of a frame in the frame's
 * own pixels and stamps the result with the frame's density. The capture entry points print the
 * scale factor, grab, and encode with ImageEncoder: the whole screen as JPEG, a rectangle as PNG.
 * Every failure is logged and comes back as nullopt or as an empty byte array.
 */
#include "capture/ScreenPicture.h"

#include "capture/DecimalText.h"
#include "capture/ImageEncoder.h"
#include "platform/ScreenCapture.h"

#include "brivane/logger/Log.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <string>

namespace brivane::capture {

namespace {

// Point rectangle -> pixel rectangle of an image with the given pixel ratio, clipped to the image.
QRect pixelRect(const QImage& image, const QRectF& rect) {
    // A ratio of zero or less would collapse every coordinate, so it falls back to 1.
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const QRectF r = rect.normalized();
    // Each edge is rounded on its own. For example, points (10, 20, 100×50) at ratio 2 give edges
    // 20, 40, 220 and 140, which make the inclusive pixel rectangle (20,40)–(219,139), exactly
    // 200×100.
    const int left = static_cast<int>(std::lround(r.left() * ratio));
    const int top = static_cast<int>(std::lround(r.top() * ratio));
    const int right = static_cast<int>(std::lround(r.right() * ratio));
    const int bottom = static_cast<int>(std::lround(r.bottom() * ratio));
    // From corners, not from a size, so no pixel is lost or added at either end.
    const QRect pixels(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return pixels.intersected(image.rect());
}

} // namespace

void ScreenPicture::printScaleFactor(double scale) {
    // DecimalText formats the scale, and the flush makes the line appear at once even when stdout
    // is piped.
    const std::string line = "Scale factor: " + DecimalText::of(scale) + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

std::optional<QImage> ScreenPicture::grabScreenRect(QScreen* screen, const QRectF& rect,
                                                    platform::X11ShmScreenGrabber* fast) {
    // A failed grab gives nullopt. Otherwise the crop follows the same rules as for a frozen
    // frame.
    const auto frame = platform::ScreenCapture::grabScreen(screen, fast);
    if (!frame) {
        return std::nullopt;
    }
    return cropFrame(*frame, rect);
}

std::optional<QImage> ScreenPicture::cropFrame(const QImage& frame, const QRectF& rect) {
    if (frame.isNull()) {
        logger::log("There is no frozen picture to take the box from", logger::Level::error);
        return std::nullopt;
    }
    const QRect pixels = pixelRect(frame, rect);
    if (pixels.isEmpty()) {
        logger::log("The box lies outside the captured screen", logger::Level::error);
        return std::nullopt;
    }
    // Keeping the source's ratio makes the part's device-independent size equal the box in points.
    QImage part = frame.copy(pixels);
    part.setDevicePixelRatio(frame.devicePixelRatio());
    // The box records its screen's density, which its JPEG and PNG files then carry.
    const int dotsPerMeter = ImageEncoder::dotsPerMeter(ImageEncoder::dpiForScale(frame.devicePixelRatio()));
    part.setDotsPerMeterX(dotsPerMeter);
    part.setDotsPerMeterY(dotsPerMeter);
    return part;
}

QByteArray ScreenPicture::captureMainScreen(platform::X11ShmScreenGrabber* fast) {
    return captureScreen(QGuiApplication::primaryScreen(), fast);
}

QByteArray ScreenPicture::captureScreen(QScreen* screen, platform::X11ShmScreenGrabber* fast) {
    // A null screen, for example when there is no primary screen, ends the capture before anything
    // is printed or grabbed.
    if (screen == nullptr) {
        logger::log("Unable to get a screen", logger::Level::error);
        return {};
    }
    printScaleFactor(screen->devicePixelRatio());
    const auto frame = platform::ScreenCapture::grabScreen(screen, fast);
    if (!frame) {
        return {};
    }
    // Encodes the screen's own ratio rather than the frame's.
    return ImageEncoder::jpeg(*frame, ImageEncoder::dpiForScale(screen->devicePixelRatio()));
}

QByteArray ScreenPicture::captureScreenRect(QScreen* screen, const QRectF& rect,
                                            platform::X11ShmScreenGrabber* fast) {
    if (screen == nullptr) {
        logger::log("Unable to get a screen", logger::Level::error);
        return {};
    }
    printScaleFactor(screen->devicePixelRatio());
    const auto part = grabScreenRect(screen, rect, fast);
    if (!part) {
        return {};
    }
    // A failed crop or grab returns before encoding, so the caller gets an empty array.
    return ImageEncoder::png(*part, ImageEncoder::dpiForScale(screen->devicePixelRatio()));
}

} // namespace brivane::capture
