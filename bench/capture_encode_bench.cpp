// What the box costs on the interactive path: cutting it out of the frozen frame and encoding it,
// against the slower ways (Qt's default PNG level, a JPEG round trip of the frozen frame).
// Prints the measured times and their ratios.
#include "capture/ImageEncoder.h"
#include "capture/ScreenPicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

using brivane::capture::ImageEncoder;
using brivane::capture::ScreenPicture;

namespace {

// A screen-like frame: flat areas, text-like strokes and some noise (worst case for PNG).
QImage frame(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(0, 40);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool stroke = ((x / 3) % 7 == 0) && ((y / 12) % 2 == 0);
            const int base = stroke ? 30 : 225;
            const int n = noise(random);
            line[x] = qRgb(base - n / 2, base - n / 3, base - n / 4);
        }
    }
    image.setDevicePixelRatio(width >= 3840 ? 2.0 : 1.0);
    return image;
}

const QImage& frameOf(int64_t width) {
    static const QImage hd = frame(1920, 1080);
    static const QImage uhd = frame(3840, 2160);
    return width >= 3840 ? uhd : hd;
}

// The 1000 x 600 point box in the middle of the screen.
QRectF box() {
    return {460, 240, 1000, 600};
}

void BM_CropFromFrozenFrame(benchmark::State& state) {
    const QImage& f = frameOf(state.range(0));
    for (auto _ : state) {
        auto part = ScreenPicture::cropFrame(f, box());
        benchmark::DoNotOptimize(part);
    }
}

void BM_BoxPngFast(benchmark::State& state) {
    const QImage& f = frameOf(state.range(0));
    for (auto _ : state) {
        const auto part = ScreenPicture::cropFrame(f, box());
        benchmark::DoNotOptimize(ImageEncoder::png(*part, 144));
    }
}

void BM_BoxPngDefaultLevel(benchmark::State& state) {
    const QImage& f = frameOf(state.range(0));
    for (auto _ : state) {
        const auto part = ScreenPicture::cropFrame(f, box());
        benchmark::DoNotOptimize(ImageEncoder::png(*part, 144, -1));
    }
}

void BM_FrozenFrameJpeg(benchmark::State& state) {
    const QImage& f = frameOf(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ImageEncoder::jpeg(f, 144));
    }
}

// The frozen frame through JPEG and back before the box is cut (the way a window showing decoded
// JPEG bytes would get its pixels).
void BM_BoxViaJpegRoundTrip(benchmark::State& state) {
    const QImage& f = frameOf(state.range(0));
    for (auto _ : state) {
        const QByteArray bytes = ImageEncoder::jpeg(f, 144);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImage decoded = QImageReader(&buffer, "jpeg").read();
        decoded.setDevicePixelRatio(f.devicePixelRatio());
        benchmark::DoNotOptimize(ScreenPicture::cropFrame(decoded, box()));
    }
}

BENCHMARK(BM_CropFromFrozenFrame)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxPngFast)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxPngDefaultLevel)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrozenFrameJpeg)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxViaJpegRoundTrip)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto ratio = [&](const std::string& slow, const std::string& fast, int size) {
        const auto s = reporter.times.find(slow + "/" + std::to_string(size));
        const auto f = reporter.times.find(fast + "/" + std::to_string(size));
        if (s == reporter.times.end() || f == reporter.times.end() || f->second <= 0) {
            return;
        }
        std::printf("%-24s / %-24s at %d: %.1fx\n", slow.c_str(), fast.c_str(), size, s->second / f->second);
    };
    for (int size : {1920, 3840}) {
        ratio("BM_BoxPngDefaultLevel", "BM_BoxPngFast", size);
        ratio("BM_BoxViaJpegRoundTrip", "BM_CropFromFrozenFrame", size);
    }
    return 0;
}
