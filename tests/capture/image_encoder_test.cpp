#include "capture/ImageEncoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using brivane::capture::ImageEncoder;

namespace {

QImage noisyPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
        }
    }
    return image;
}

QImage decode(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

int dpiOf(const QImage& image) {
    return static_cast<int>(std::lround(image.dotsPerMeterX() * 0.0254));
}

} // namespace

TEST(ImageEncoderTest, DpiIsTheTruncatedScaleTimes72) {
    struct Case {
        double scale;
        int dpi;
    };
    const Case cases[] = {{1.0, 72},
                          {2.0, 144},
                          {1.5, 72},
                          {2.75, 144},
                          {3.0, 216},
                          {0.0, 72},
                          {-2.0, 72},
                          {std::numeric_limits<double>::quiet_NaN(), 72},
                          {std::numeric_limits<double>::infinity(), 72}};
    for (const Case& c : cases) {
        // GIVEN a screen scale WHEN turned into a resolution THEN it is trunc(scale) x 72
        EXPECT_EQ(ImageEncoder::dpiForScale(c.scale), c.dpi) << "scale " << c.scale;
    }
}

class EncodedResolutionTest : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(EncodedResolutionTest, RecordsTheDensityAndKeepsEveryPixel) {
    const auto [format, dpi] = GetParam();
    // GIVEN a 600 x 400 pixel picture (300 x 200 points at scale 2)
    const QImage picture = noisyPicture(600, 400);

    // WHEN it is encoded with the screen's resolution
    const QByteArray bytes = std::string_view(format) == "jpeg" ? ImageEncoder::jpeg(picture, dpi)
                                                                : ImageEncoder::png(picture, dpi);

    // THEN a reader finds the full pixel size and the recorded dots per inch, both axes
    ASSERT_FALSE(bytes.isEmpty());
    const QImage back = decode(bytes, format);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(600, 400));
    EXPECT_EQ(dpiOf(back), dpi);
    EXPECT_EQ(static_cast<int>(std::lround(back.dotsPerMeterY() * 0.0254)), dpi);
    // and sizes it back to its points: pixels x 72 / dpi
    EXPECT_EQ(std::lround(back.width() * 72.0 / dpiOf(back)), 600 * 72 / dpi);
}

INSTANTIATE_TEST_SUITE_P(Formats, EncodedResolutionTest,
                         ::testing::Combine(::testing::Values("jpeg", "png"), ::testing::Values(72, 144)));

TEST(ImageEncoderTest, PngIsLossless) {
    // GIVEN a noisy picture WHEN encoded as PNG at the fast level THEN it decodes to the same pixels
    const QImage picture = noisyPicture(64, 48);
    const QImage back = decode(ImageEncoder::png(picture, 144), "png").convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back, picture);
}

TEST(ImageEncoderTest, JpegDataKeepsFullPixelSizeAndResolution) {
    // GIVEN a box picture read back from its PNG (600 x 400 pixels at 144 dpi)
    const QImage box = decode(ImageEncoder::png(noisyPicture(600, 400), 144), "png");

    // WHEN it is re-encoded as JPEG for a request
    const QByteArray jpeg = ImageEncoder::jpegData(box);

    // THEN the JPEG keeps 600 x 400 pixels and 144 dpi
    const QImage back = decode(jpeg, "jpeg");
    EXPECT_EQ(back.size(), QSize(600, 400));
    EXPECT_EQ(dpiOf(back), 144);
}

TEST(ImageEncoderTest, TransparentPictureBecomesOpaqueJpeg) {
    // GIVEN a picture with an alpha channel WHEN encoded as JPEG THEN it still decodes at full size
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    const QImage back = decode(ImageEncoder::jpeg(picture, 72), "jpeg");
    EXPECT_EQ(back.size(), QSize(40, 30));
}

TEST(ImageEncoderTest, EmptyPictureGivesEmptyBytes) {
    // GIVEN no picture WHEN encoded THEN no bytes (and a log line), not a broken file
    EXPECT_TRUE(ImageEncoder::jpeg(QImage(), 72).isEmpty());
    EXPECT_TRUE(ImageEncoder::png(QImage(), 72).isEmpty());
    EXPECT_TRUE(ImageEncoder::jpegData(QImage()).isEmpty());
}
