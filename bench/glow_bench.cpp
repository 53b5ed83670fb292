// CPU cost of the animated glow border: one 400 x 650 border, then four at once, each shown
// for 10 s of animation (both timers ticking, every change animated) on the offscreen
// platform. Prints the share of one core that each border takes on average.
#include "ui/GenerateGradientStops.h"
#include "ui/GlowBorder.h"
#include "ui/GlowModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Reads the CPU time used by all of the process's threads, not wall time, so a border's cost
// includes any work Qt does off the main thread.
double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Result {
    double cpuSeconds;
    double wallSeconds;
    int changes;
    int frames;
};

// Builds the given number of borders, each in its own translucent 400 x 650 window with its own
// model, then runs the event loop for the given seconds and measures only that loop.
Result run(int borders, int seconds) {
    using brivane::ui::GlowBorder;
    using brivane::ui::GlowModel;
    std::vector<std::unique_ptr<QWidget>> windows;
    std::vector<std::unique_ptr<GlowModel>> models;
    std::vector<GlowBorder*> glows;
    for (int i = 0; i < borders; ++i) {
        models.push_back(std::make_unique<GlowModel>());
        auto window = std::make_unique<QWidget>();
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->resize(400, 650);
        // The window is the glow's Qt parent and deletes it, so glows holds non-owning pointers.
        auto* glow = new GlowBorder(brivane::ui::generateGradientStops(), models.back().get(), window.get());
        glow->resize(400, 650);
        glows.push_back(glow);
        window->show();
        windows.push_back(std::move(window));
    }
    // Let the first paint (which builds the cached shape once) happen before measuring.
    QCoreApplication::processEvents();
    int changes = 0;
    int framesBefore = 0;
    for (GlowBorder* glow : glows)
        framesBefore += glow->framesDrawn();
    std::vector<QGradientStops> last;
    for (GlowBorder* glow : glows)
        last.push_back(glow->gradientStops());
    // Polls every 100 ms, so at most ten changes a second are seen per border, and several changes
    // between two polls count as one.
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] {
        for (size_t i = 0; i < glows.size(); ++i) {
            if (glows[i]->gradientStops() != last[i]) {
                ++changes;
                last[i] = glows[i]->gradientStops();
            }
        }
    });
    counter.start(100);

    QEventLoop loop;
    // A precise timer makes the loop end close to seconds * 1000 ms, which keeps the CPU/wall
    // ratio honest.
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = processCpuSeconds();
    loop.exec();
    const double cpu = processCpuSeconds() - cpuStart;
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    for (auto& model : models)
        model->stopTimers();
    // Starts below zero so frames from the first paint are excluded: 1 drawn before and 601 after
    // gives 600.
    int frames = -framesBefore;
    for (GlowBorder* glow : glows)
        frames += glow->framesDrawn();
    return {cpu, elapsed, changes, frames};
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is built, since the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kSeconds = 10;
    std::printf("glow_bench: 400 x 650 glow border(s), %d s of animation each run\n", kSeconds);
    for (int borders : {1, 4}) {
        const Result r = run(borders, kSeconds);
        // CPU over wall gives the cores in use, e.g. 0.4 s over 10 s with 4 borders is 100 * 0.04
        // / 4 = 1 % per border.
        const double perBorder = 100.0 * r.cpuSeconds / r.wallSeconds / borders;
        std::printf(
            "%d border(s): CPU %.3f s over %.2f s wall, %d colour changes seen, %.1f frames/s per border: "
            "%.2f %% of one core per border (%.2f %% total)\n",
            borders, r.cpuSeconds, r.wallSeconds, r.changes, r.frames / r.wallSeconds / borders, perBorder,
            perBorder * borders);
    }
    return 0;
}
