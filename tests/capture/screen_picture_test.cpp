// The pictures a capture makes of the screen: the box cut from a frozen frame at its density, and
// the JPEG and PNG files that record that density.
#include "capture/ImageEncoder.h"
#include "capture/ScreenPicture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

using brivane::capture::ImageEncoder;
using brivane::capture::ScreenPicture;

namespace {

// A 2x frame (1200 x 800 pixels, 600 x 400 points) whose pixels name their own position.
QImage frozenFrame() {
    QImage frame(1200, 800, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            frame.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + (y / 256)));
        }
    }
    frame.setDevicePixelRatio(2.0);
    return frame;
}

} // namespace

TEST(ScreenPictureTest, CropTakesTheBoxAtFullPixelDensity) {
    // GIVEN a frozen 2x frame
    const QImage frame = frozenFrame();

    // WHEN the box of 300 x 200 points at (10, 20) is cut out of it
    const auto box = ScreenPicture::cropFrame(frame, QRectF(10, 20, 300, 200));

    // THEN it has 600 x 400 pixels, the very pixels of the frame, and still counts as 300 x 200 points
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->size(), QSize(600, 400));
    EXPECT_EQ(box->devicePixelRatio(), 2.0);
    EXPECT_EQ(box->pixel(0, 0), frame.pixel(20, 40));
    EXPECT_EQ(box->pixel(599, 399), frame.pixel(619, 439));
    EXPECT_EQ(box->deviceIndependentSize(), QSizeF(300, 200));
}

TEST(ScreenPictureTest, TheBoxsJpegRecordsItsScreensDensity) {
    struct Case {
        double scale;
        int dpi;
    };
    for (const Case c : {Case{1.0, 72}, Case{2.0, 144}}) {
        // GIVEN a box cut from a frame of a screen at this scale
        QImage frame = frozenFrame();
        frame.setDevicePixelRatio(c.scale);
        const auto box = ScreenPicture::cropFrame(frame, QRectF(10, 20, 100, 50));
        ASSERT_TRUE(box.has_value());
        // WHEN it becomes the JPEG that is sent and uploaded
        QBuffer buffer;
        buffer.setData(ImageEncoder::jpegData(*box));
        buffer.open(QIODevice::ReadOnly);
        const QImage back = QImageReader(&buffer, "jpeg").read();
        // THEN the JPEG records the screen's density
        EXPECT_EQ(std::lround(back.dotsPerMeterX() * 0.0254), c.dpi) << c.scale;
        EXPECT_EQ(std::lround(back.dotsPerMeterY() * 0.0254), c.dpi) << c.scale;
    }
}

TEST(ScreenPictureTest, CropClipsToTheFrame) {
    const QImage frame = frozenFrame();
    struct Case {
        QRectF rect;
        std::optional<QSize> pixels;
    };
    const Case cases[] = {
        {QRectF(-50, -50, 100, 100), QSize(100, 100)}, // a box moved past the top-left corner
        {QRectF(550, 350, 100, 100), QSize(100, 100)}, // past the bottom-right corner
        {QRectF(100, 100, -40, -30), QSize(80, 60)},   // a negative size means the same rectangle
        {QRectF(700, 0, 50, 50), std::nullopt},        // wholly off the frame
        {QRectF(10, 10, 0, 0), std::nullopt},          // nothing to take
    };
    for (const Case& c : cases) {
        // GIVEN a box partly or wholly off the frame WHEN cut out THEN only the pixels on the frame come back
        const auto box = ScreenPicture::cropFrame(frame, c.rect);
        ASSERT_EQ(box.has_value(), c.pixels.has_value()) << c.rect.x() << "," << c.rect.y();
        if (box) {
            EXPECT_EQ(box->size(), *c.pixels);
        }
    }
}

TEST(ScreenPictureTest, CropOfNoFrameIsNothing) {
    // GIVEN no frozen picture WHEN a box is asked for THEN nothing comes back (and a log line)
    EXPECT_FALSE(ScreenPicture::cropFrame(QImage(), QRectF(0, 0, 10, 10)).has_value());
}

TEST(ScreenPictureTest, BoxPngReadsBackAsItsPoints) {
    // GIVEN a box cut from a 2x frame WHEN encoded as PNG at 144 dpi
    const auto box = ScreenPicture::cropFrame(frozenFrame(), QRectF(10, 20, 300, 200));
    ASSERT_TRUE(box.has_value());
    const QByteArray png = ImageEncoder::png(*box, 144);

    // THEN the file holds 600 x 400 pixels that a reader sizes to 300 x 200 points
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    const QImage back = QImageReader(&buffer, "png").read();
    EXPECT_EQ(back.size(), QSize(600, 400));
    const double dpi = back.dotsPerMeterX() * 0.0254;
    EXPECT_EQ(std::lround(back.width() * 72.0 / dpi), 300);
    EXPECT_EQ(std::lround(back.height() * 72.0 / dpi), 200);
}

TEST(ScreenPictureTest, MainScreenJpegRecordsTheScreenDensity) {
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    // GIVEN the primary screen WHEN its frozen picture is taken
    const QByteArray jpeg = ScreenPicture::captureMainScreen();
    if (jpeg.isEmpty()) {
        GTEST_SKIP() << "this platform plugin cannot grab the screen";
    }
    // THEN it is a JPEG of the screen's pixel size recording scale x 72 dpi
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    const QImage back = QImageReader(&buffer, "jpeg").read();
    const double ratio = primary->devicePixelRatio();
    EXPECT_EQ(back.size(), (QSizeF(primary->geometry().size()) * ratio).toSize());
    EXPECT_EQ(std::lround(back.dotsPerMeterX() * 0.0254), ImageEncoder::dpiForScale(ratio));
}

TEST(ScreenPictureTest, WithoutAScreenNothingIsCaptured) {
    // GIVEN no screen WHEN captured THEN empty bytes, not a crash
    EXPECT_TRUE(ScreenPicture::captureScreen(nullptr).isEmpty());
    EXPECT_TRUE(ScreenPicture::captureScreenRect(nullptr, QRectF(0, 0, 10, 10)).isEmpty());
}
