#pragma once

#include <QByteArray>
#include <QImage>

namespace brivane::capture {

// Encodes captured pictures into complete JPEG and PNG files that record the screen's density
// (s x 72 dots per inch), so a reader sizes a 2x picture back to its size in points.
class ImageEncoder {
  public:
    static constexpr int kDefaultJpegQuality = 85;
    // zlib level 1 (Qt quality 80): several times faster than Qt's default level, which takes most
    // of a second on a full screen and must never run while the user waits.
    static constexpr int kFastPngQuality = 80;

    // s x 72 with s the scale factor truncated toward zero; 72 for a scale that is not a finite
    // number of at least 1.
    static int dpiForScale(double scale);

    // Empty bytes when the image is null or the encoder fails.
    static QByteArray jpeg(const QImage& image, int dpi, int quality = kDefaultJpegQuality);
    static QByteArray png(const QImage& image, int dpi, int quality = kFastPngQuality);

    // JPEG of an image at its full pixel size, keeping the resolution the image already records
    // (the picture that goes into a chat request or an upload).
    static QByteArray jpegData(const QImage& image, int quality = kDefaultJpegQuality);
    // The same as a PNG (the picture that goes to the clipboard).
    static QByteArray pngData(const QImage& image, int quality = kFastPngQuality);

    // dots per inch -> dots per metre, as QImage stores the resolution.
    static int dotsPerMeter(int dpi);

  private:
    static QByteArray encodeAtRecordedDensity(const QImage& image, const char* format, int quality);
    static QByteArray encode(const QImage& image, int dpi, const char* format, int quality);
};

} // namespace brivane::capture
