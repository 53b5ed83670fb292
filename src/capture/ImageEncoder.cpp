/*
 * Encodes pictures to JPEG or PNG bytes with a resolution stamped in the header. The public calls
 * reach encode() either with an explicit dpi or with the dpi read back from the image's own
 * dots-per-metre (72 when unset). encode() converts dpi to dots per metre, drops alpha for JPEG,
 * writes through a QImageWriter into memory and logs any failure.
 */
#include "capture/ImageEncoder.h"

#include "brivane/logger/Log.h"

#include <QBuffer>
#include <QImageWriter>

#include <cmath>

namespace brivane::capture {

int ImageEncoder::dpiForScale(double scale) {
    // Examples: 2.0 gives 144, 1.5 gives 72, 0.5 gives 72, NaN gives 72 and 65 gives 72.
    if (!std::isfinite(scale) || scale < 1.0 || scale > 64.0) {
        return 72;
    }
    return static_cast<int>(std::trunc(scale)) * 72;
}

int ImageEncoder::dotsPerMeter(int dpi) {
    // 1 inch = 0.0254 m; rounding keeps the value that reads back as the same whole dpi.
    return static_cast<int>(std::lround(dpi / 0.0254));
}

QByteArray ImageEncoder::jpeg(const QImage& image, int dpi, int quality) {
    return encode(image, dpi, "jpeg", quality);
}

QByteArray ImageEncoder::png(const QImage& image, int dpi, int quality) {
    return encode(image, dpi, "png", quality);
}

QByteArray ImageEncoder::jpegData(const QImage& image, int quality) {
    return encodeAtRecordedDensity(image, "jpeg", quality);
}

QByteArray ImageEncoder::pngData(const QImage& image, int quality) {
    return encodeAtRecordedDensity(image, "png", quality);
}

QByteArray ImageEncoder::encodeAtRecordedDensity(const QImage& image, const char* format, int quality) {
    const int dpm = image.dotsPerMeterX();
    // A zero or negative value means no resolution is recorded, so 72 is used.
    const int dpi = dpm > 0 ? static_cast<int>(std::lround(dpm * 0.0254)) : 72;
    return encode(image, dpi, format, quality);
}

QByteArray ImageEncoder::encode(const QImage& image, int dpi, const char* format, int quality) {
    if (image.isNull()) {
        logger::log(std::string("Cannot encode an empty picture as ") + format, logger::Level::error);
        return {};
    }
    QImage stamped = image; // shallow copy; only the header changes
    stamped.setDotsPerMeterX(dotsPerMeter(dpi));
    stamped.setDotsPerMeterY(dotsPerMeter(dpi));
    // Only JPEG is flattened; PNG keeps its alpha channel.
    if (std::string_view(format) == "jpeg" && stamped.hasAlphaChannel()) {
        // JPEG has no alpha: flatten explicitly instead of letting the writer guess.
        stamped = stamped.convertToFormat(QImage::Format_RGB32);
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The writer fills `bytes` through the buffer, which must be open for writing before it
    // writes.
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // On failure any partly written bytes are dropped and empty bytes are returned.
    if (!writer.write(stamped)) {
        logger::log(std::string("Encoding a picture as ") + format +
                        " failed: " + writer.errorString().toStdString(),
                    logger::Level::error);
        return {};
    }
    return bytes;
}

} // namespace brivane::capture
