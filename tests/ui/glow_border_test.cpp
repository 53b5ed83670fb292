#include "support/EventLoopWait.h"
#include "ui/ColorFromHex.h"
#include "ui/GenerateGradientStops.h"
#include "ui/GlowBorder.h"
#include "ui/GlowBorderRenderer.h"
#include "ui/GlowModel.h"
#include "ui/GlowUnderlay.h"
#include "ui/GradientStopsTransition.h"

#include <QBackingStore>
#include <QGridLayout>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace std::chrono_literals;
using brivane::test::processEventsUntil;
using brivane::ui::generateGradientStops;
using brivane::ui::GlowBorder;
using brivane::ui::GlowBorderRenderer;
using brivane::ui::GlowModel;
using brivane::ui::GradientStopsTransition;

namespace {

QGradientStops twoHalves(const QColor& first, const QColor& second) {
    return {{0.0, first}, {0.5, first}, {0.5, second}, {1.0, second}};
}

// A parent window holding one glow that fills it.
struct GlowWindow {
    explicit GlowWindow(GlowModel* model, QGradientStops stops = generateGradientStops(),
                        QSize size = {400, 650})
        : window(std::make_unique<QWidget>()) {
        window->resize(size);
        glow = new GlowBorder(std::move(stops), model, window.get());
        glow->resize(size);
    }
    std::unique_ptr<QWidget> window;
    GlowBorder* glow = nullptr;
};

// A widget of one colour that counts its paints and records where it painted.
class SolidWidget final : public QWidget {
  public:
    SolidWidget(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {}
    void setColour(QColor colour) {
        colour_ = colour;
        update();
    }
    int paints = 0;
    QRegion painted;

  protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        painted += event->region();
        QPainter(this).fillRect(rect(), colour_);
    }

  private:
    QColor colour_;
};

// A translucent window laid out as an answer window: a panel holding the content with the glow
// over it, and a small see-through widget above the panel in the bottom right corner (as the
// size grip is).
struct LayeredWindow {
    explicit LayeredWindow(GlowModel* model, QSize size = {400, 300}) : model(model) {
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(size);
        auto* layout = new QGridLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        panel = new QWidget(&window);
        layout->addWidget(panel, 0, 0);
        auto* column = new QGridLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        content = new SolidWidget(QColor(40, 120, 40), panel);
        column->addWidget(content, 0, 0);
        glow = new GlowBorder(twoHalves(Qt::red, Qt::blue), model, panel);
        corner = new SolidWidget(QColor(250, 250, 0, 160), &window);
        corner->setFixedSize(14, 14);
        layout->addWidget(corner, 0, 0, Qt::AlignBottom | Qt::AlignRight);
    }
    // Shows the window and waits for its first whole paint; only the test changes the colours.
    void showAndSettle() {
        window.show();
        model->stopTimers();
        ASSERT_TRUE(processEventsUntil([&] { return content->paints > 0 && corner->paints > 0; }));
        brivane::test::processEventsFor(50ms);
    }
    // What the window shows now: its backing store.
    QImage shown() { return static_cast<QImage*>(window.backingStore()->paintDevice())->copy(); }
    // What a whole paint of every widget gives at this moment.
    QImage repainted() {
        window.repaint();
        return shown();
    }
    // Runs one change of the stops to its end.
    void change(const QGradientStops& stops, std::chrono::milliseconds duration) {
        glow->setGradientStops(stops, duration);
        ASSERT_TRUE(processEventsUntil([&] { return !glow->isAnimating(); }));
        brivane::test::processEventsFor(50ms);
    }

    GlowModel* model;
    QWidget window;
    QWidget* panel = nullptr;
    SolidWidget* content = nullptr;
    GlowBorder* glow = nullptr;
    SolidWidget* corner = nullptr;
};

// The largest difference of one channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

TEST(GenerateGradientStopsTest, SixSortedStopsOfTheSixColours) {
    QList<QRgb> expected;
    for (const QString& hex : brivane::ui::kGlowColorHexes)
        expected.append(brivane::ui::colorFromHex(hex).rgba());
    std::sort(expected.begin(), expected.end());
    bool anotherOrderSeen = false;
    const QGradientStops first = generateGradientStops();
    for (int round = 0; round < 20; ++round) {
        // WHEN a stop list is made
        const QGradientStops stops = generateGradientStops();

        // THEN it has the six opaque colours, at locations within 0...1, in ascending order
        ASSERT_EQ(stops.size(), 6);
        QList<QRgb> colours;
        for (const QGradientStop& stop : stops) {
            EXPECT_GE(stop.first, 0.0);
            EXPECT_LE(stop.first, 1.0);
            EXPECT_EQ(stop.second.alpha(), 255);
            colours.append(stop.second.rgba());
        }
        std::sort(colours.begin(), colours.end());
        EXPECT_EQ(colours, expected);
        EXPECT_TRUE(
            std::is_sorted(stops.begin(), stops.end(),
                           [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; }));
        anotherOrderSeen = anotherOrderSeen || stops != first;
    }
    // AND the lists differ from call to call
    EXPECT_TRUE(anotherOrderSeen);
}

TEST(GradientStopsTransitionTest, ChangesStopByStopAlongTheEaseInOutCurve) {
    // GIVEN a change from red at 0 to blue at 1
    const QGradientStops from{{0.0, QColor(255, 0, 0)}};
    const QGradientStops to{{1.0, QColor(0, 0, 255)}};
    const GradientStopsTransition transition(from, to);

    // THEN it starts and ends on the lists, is half way at half time, and starts slowly
    EXPECT_EQ(transition.stopsAt(0.0), from);
    EXPECT_EQ(transition.stopsAt(1.0), to);
    EXPECT_NEAR(transition.stopsAt(0.5).front().first, 0.5, 1e-3);
    EXPECT_NEAR(transition.stopsAt(0.5).front().second.redF(), 0.5, 2e-3);
    // cubic Bezier (0.42, 0)-(0.58, 1) at x = 0.25 gives about 0.129
    EXPECT_NEAR(transition.stopsAt(0.25).front().first, 0.129, 0.01);
    EXPECT_NEAR(transition.stopsAt(0.75).front().first, 0.871, 0.01);
}

TEST(GlowBorderRendererTest, ConicPositionRunsClockwiseFromPointingRight) {
    // GIVEN points around the centre, y pointing down as on screen
    // THEN right is 0, down (clockwise on screen) a quarter, left a half, up three quarters
    EXPECT_DOUBLE_EQ(GlowBorderRenderer::conicPosition(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(GlowBorderRenderer::conicPosition(0, 1), 0.25);
    EXPECT_DOUBLE_EQ(GlowBorderRenderer::conicPosition(-1, 0), 0.5);
    EXPECT_DOUBLE_EQ(GlowBorderRenderer::conicPosition(0, -1), 0.75);
}

TEST(GlowBorderRendererTest, ShapeIsBuiltOncePerSizeNotPerColourChange) {
    // GIVEN a renderer at one size
    GlowBorderRenderer renderer;
    renderer.setGeometry({400, 650});

    // WHEN the colours change many times
    for (int i = 0; i < 10; ++i)
        renderer.setStops(generateGradientStops());
    renderer.setGeometry({400, 650});

    // THEN the shape (and its blur) was made once; a new size makes it again
    EXPECT_EQ(renderer.shapeBuilds(), 1);
    renderer.setGeometry({300, 200});
    EXPECT_EQ(renderer.shapeBuilds(), 2);
    EXPECT_EQ(renderer.image().size(), QSize(300, 200));
    // AND the middle is outside the painted band
    EXPECT_TRUE(renderer.paintedRegion().contains(QPoint(150, 0)));
    EXPECT_FALSE(renderer.paintedRegion().contains(QPoint(150, 100)));
}

TEST(GlowBorderTest, BorderIsColouredAndTheMiddleTransparent) {
    // GIVEN a 400 x 650 glow whose first half turn is red and second blue
    GlowModel model;
    GlowWindow w(&model, twoHalves(QColor(255, 0, 0), QColor(0, 0, 255)));
    w.window->show();

    // WHEN it is grabbed into an image
    const QImage image = w.glow->grab().toImage().convertToFormat(QImage::Format_ARGB32);

    // THEN the edges are drawn and the middle is see-through
    ASSERT_EQ(image.size(), QSize(400, 650));
    // (the outermost pixels carry the sharp half-point line over the blurred one)
    const QColor bottom = image.pixelColor(200, 649);
    const QColor top = image.pixelColor(200, 0);
    EXPECT_GT(bottom.alpha(), 100);
    EXPECT_GT(top.alpha(), 100);
    EXPECT_GT(image.pixelColor(0, 325).alpha(), 100);
    EXPECT_GT(image.pixelColor(399, 325).alpha(), 100);
    EXPECT_EQ(image.pixelColor(200, 325).alpha(), 0);
    EXPECT_EQ(image.pixelColor(100, 100).alpha(), 0);
    // AND the gradient runs clockwise: the first half turn (right, then down) covers the bottom
    EXPECT_GT(bottom.red(), 200);
    EXPECT_LT(bottom.blue(), 40);
    EXPECT_GT(top.blue(), 200);
    EXPECT_LT(top.red(), 40);
    // AND the blur spreads inwards beyond the 3-point line, fading out
    const int nearEdge = image.pixelColor(200, 2).alpha();
    const int further = image.pixelColor(200, 14).alpha();
    EXPECT_GT(nearEdge, 0);
    EXPECT_GT(further, 0);
    EXPECT_LT(further, nearEdge);
    // AND the rounded corner leaves the very corner pixel empty
    EXPECT_LT(image.pixelColor(0, 0).alpha(), image.pixelColor(200, 0).alpha());
}

TEST(GlowBorderTest, CoversItsParentAboveTheOtherChildren) {
    // GIVEN a window with content and a glow
    GlowModel model;
    QWidget window;
    window.resize(300, 200);
    auto* glow = new GlowBorder(generateGradientStops(), &model, &window);

    // WHEN content is added later and the window is resized
    new QWidget(&window);
    window.resize(420, 380);
    window.show();

    // THEN the glow covers the whole window, above the content, and lets the mouse through
    EXPECT_EQ(glow->geometry(), QRect(0, 0, 420, 380));
    EXPECT_EQ(window.children().last(), glow);
    EXPECT_TRUE(glow->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(GlowBorderTest, ShowingStartsBothTimersOnceAndKeepsTheInitialStopsUntilATick) {
    // GIVEN a model without timers and a glow
    GlowModel model;
    EXPECT_EQ(model.thinLineTimer(), nullptr);
    EXPECT_EQ(model.blurredLineTimer(), nullptr);
    const QGradientStops initial = generateGradientStops();
    GlowWindow first(&model, initial);

    // WHEN the glow comes on screen
    first.window->show();

    // THEN both repeating timers run with their intervals, and the border shows the initial list
    ASSERT_NE(model.thinLineTimer(), nullptr);
    ASSERT_NE(model.blurredLineTimer(), nullptr);
    EXPECT_TRUE(model.thinLineTimer()->isActive());
    EXPECT_EQ(model.thinLineTimer()->interval(), 1250);
    EXPECT_EQ(model.blurredLineTimer()->interval(), 1300);
    EXPECT_FALSE(model.thinLineTimer()->isSingleShot());
    EXPECT_EQ(first.glow->gradientStops(), initial);
    EXPECT_FALSE(first.glow->isAnimating());

    // WHEN a second glow with the same model comes on screen
    QTimer* thinLine = model.thinLineTimer();
    QTimer* blurredLine = model.blurredLineTimer();
    const QGradientStops secondInitial = generateGradientStops();
    GlowWindow second(&model, secondInitial);
    second.window->show();

    // THEN no second timer starts: the second border's own timers stay idle
    EXPECT_EQ(model.thinLineTimer(), thinLine);
    EXPECT_EQ(model.blurredLineTimer(), blurredLine);
    const auto secondTimers = second.glow->findChildren<QTimer*>();
    EXPECT_GE(secondTimers.size(), 2);
    for (const QTimer* timer : secondTimers) {
        EXPECT_FALSE(timer->isActive());
    }

    // WHEN the first tick comes
    ASSERT_TRUE(processEventsUntil([&] { return first.glow->gradientStops() != initial; }, 5s));

    // THEN the glow that started the timers animates to a new list; the other one keeps its own
    EXPECT_TRUE(first.glow->isAnimating());
    EXPECT_EQ(first.glow->gradientStops().size(), 6);
    EXPECT_EQ(second.glow->gradientStops(), secondInitial);
    // AND the animation ends on the new list and stops repainting
    ASSERT_TRUE(processEventsUntil([&] { return !first.glow->isAnimating(); }, 5s));
    EXPECT_EQ(first.glow->displayedStops(), first.glow->gradientStops());
}

TEST(GlowBorderTest, ANewChangeStartsFromWhatIsDrawn) {
    // GIVEN a glow animating from one list to another
    GlowModel model;
    GlowWindow w(&model, twoHalves(Qt::red, Qt::blue));
    w.glow->setGradientStops(twoHalves(Qt::green, Qt::yellow), 500ms);
    brivane::test::processEventsFor(100ms);
    const QGradientStops drawn = w.glow->displayedStops();

    // WHEN another change replaces it
    w.glow->setGradientStops(twoHalves(Qt::black, Qt::white), 900ms);

    // THEN it begins at the colours drawn at that moment, not at either list
    const QGradientStops begin = w.glow->displayedStops();
    ASSERT_EQ(begin.size(), drawn.size());
    for (qsizetype i = 0; i < begin.size(); ++i) {
        EXPECT_NEAR(begin[i].second.redF(), drawn[i].second.redF(), 0.02);
        EXPECT_NEAR(begin[i].second.greenF(), drawn[i].second.greenF(), 0.02);
    }
    EXPECT_EQ(w.glow->gradientStops(), twoHalves(Qt::black, Qt::white));
}

TEST(GlowBorderLayerTest, AChangeOfColoursDoesNotPaintTheContentBelowAgain) {
    // GIVEN a window with content under its glow, on screen and painted once
    GlowModel model;
    LayeredWindow w(&model);
    w.showAndSettle();
    w.content->painted = QRegion();
    const QImage before = w.shown();

    // WHEN the glow changes its colours, frame after frame
    w.change(twoHalves(Qt::green, Qt::magenta), 400ms);

    // THEN the frames reached the window, and the content below was not painted again
    EXPECT_GT(w.glow->framesDrawn(), 0);
    EXPECT_GT(largestDifference(before, w.shown()), 100);
    EXPECT_TRUE(w.content->painted.isEmpty()) << w.content->painted.boundingRect().width();
    // AND the window shows what a whole paint of every widget shows, the widget above included
    const QImage composed = w.shown();
    EXPECT_LE(largestDifference(composed, w.repainted()), 1);
}

TEST(GlowBorderLayerTest, WhatChangesBelowTheGlowShowsInTheNextFrames) {
    // GIVEN a window on screen whose glow runs a change
    GlowModel model;
    LayeredWindow w(&model);
    w.showAndSettle();
    w.glow->setGradientStops(twoHalves(Qt::green, Qt::magenta), 600ms);
    brivane::test::processEventsFor(100ms);

    // WHEN the content below changes colour in the middle of the change
    w.content->setColour(QColor(200, 200, 200));
    ASSERT_TRUE(processEventsUntil([&] { return !w.glow->isAnimating(); }));
    brivane::test::processEventsFor(50ms);

    // THEN the band shows the new content under the glow, as a whole paint does
    const QImage composed = w.shown();
    EXPECT_LE(largestDifference(composed, w.repainted()), 1);
    EXPECT_EQ(QColor(composed.pixel(200, 150)), QColor(200, 200, 200));
}

TEST(GlowBorderLayerTest, AResizedWindowIsComposedAfresh) {
    // GIVEN a window whose glow has drawn frames
    GlowModel model;
    LayeredWindow w(&model, {300, 200});
    w.showAndSettle();
    w.change(twoHalves(Qt::green, Qt::magenta), 200ms);

    // WHEN it grows, as an answer window does, and the glow changes again
    w.window.resize(400, 500);
    ASSERT_TRUE(processEventsUntil([&] { return w.glow->size() == QSize(400, 500); }));
    brivane::test::processEventsFor(50ms);
    w.change(twoHalves(Qt::cyan, Qt::black), 300ms);

    // THEN the frames match a whole paint at the new size
    const QImage composed = w.shown();
    EXPECT_LE(largestDifference(composed, w.repainted()), 1);
}

TEST(GlowBorderLayerTest, FramesComeAtTheRateTheEyeNeedsNotTheScreens) {
    // GIVEN a glow on screen
    GlowModel model;
    LayeredWindow w(&model);
    w.showAndSettle();
    const int framesBefore = w.glow->framesDrawn();

    // WHEN it changes its colours over 900 ms (the blurred line's change)
    w.change(twoHalves(Qt::green, Qt::magenta), 900ms);

    // THEN it drew at most about 30 frames a second (a 60 Hz screen would take 54; a busy machine
    // gives fewer)
    const int frames = w.glow->framesDrawn() - framesBefore;
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 30);
}

TEST(GlowUnderlayTest, KeepsAndComposesAtAWholeNumberOfPixelsPerPoint) {
    for (const int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        // GIVEN a window picture of 40 x 30 points whose pixels name their place, and a glow of
        // 20 x 10 points at (8, 6) in it: half-transparent red
        const auto place = [](int x, int y) { return qRgba(x % 256, y % 256, (x + y) % 256, 255); };
        QImage window(QSize(40, 30) * scale, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x)
                window.setPixel(x, y, place(x, y));
        QImage glow(QSize(20, 10) * scale, QImage::Format_ARGB32_Premultiplied);
        glow.fill(qRgba(128, 0, 0, 128));
        const QPoint origin(8, 6);
        brivane::ui::GlowUnderlay underlay;
        underlay.reset({20, 10}, scale);

        // WHEN a strip along its top is kept, and the window is then painted over there
        underlay.keep(window, origin, QRegion(0, 0, 20, 3));
        QImage target = window.copy();
        target.fill(Qt::black);
        underlay.compose(target, origin, glow, QRegion(0, 0, 20, 10));

        // THEN the strip shows the glow over the kept pixels, pixel for pixel, and nothing else was written
        EXPECT_EQ(underlay.kept(), QRegion(0, 0, 20, 3));
        const QRgb inside = target.pixel((origin.x() + 5) * scale + 1, (origin.y() + 2) * scale + scale - 1);
        const QRgb below = place((origin.x() + 5) * scale + 1, (origin.y() + 2) * scale + scale - 1);
        EXPECT_NEAR(qRed(inside), 128 + qRed(below) * 127 / 255, 1);
        EXPECT_NEAR(qGreen(inside), qGreen(below) * 127 / 255, 1);
        EXPECT_EQ(qAlpha(inside), 255);
        EXPECT_EQ(target.pixel((origin.x() + 5) * scale, (origin.y() + 3) * scale), qRgb(0, 0, 0));
        EXPECT_EQ(target.pixel(origin.x() * scale - 1, origin.y() * scale), qRgb(0, 0, 0));
    }
}

TEST(GlowModelTest, StopTimersIsHarmlessWithoutTimersAndWhenRepeated) {
    // GIVEN a model without timers
    GlowModel model;
    int changed1 = 0;
    int changed2 = 0;
    QObject::connect(&model, &GlowModel::thinLineTimerChanged, [&] { ++changed1; });
    QObject::connect(&model, &GlowModel::blurredLineTimerChanged, [&] { ++changed2; });

    // WHEN its timers are stopped twice
    model.stopTimers();
    model.stopTimers();

    // THEN nothing happened
    EXPECT_EQ(model.thinLineTimer(), nullptr);
    EXPECT_EQ(changed1, 0);
    EXPECT_EQ(changed2, 0);
}

TEST(GlowModelTest, StoppedTimersAreClearedAndANewAppearanceStartsThemAgain) {
    // GIVEN a glow whose timers run
    GlowModel model;
    GlowWindow w(&model);
    w.window->show();
    QPointer<QTimer> oldThinLine = model.thinLineTimer();
    int changed1 = 0;
    int changed2 = 0;
    QObject::connect(&model, &GlowModel::thinLineTimerChanged, [&] { ++changed1; });
    QObject::connect(&model, &GlowModel::blurredLineTimerChanged, [&] { ++changed2; });

    // WHEN they are stopped, twice
    model.stopTimers();
    model.stopTimers();

    // THEN both are stopped and cleared, each change announced once
    EXPECT_EQ(model.thinLineTimer(), nullptr);
    EXPECT_EQ(model.blurredLineTimer(), nullptr);
    EXPECT_EQ(changed1, 1);
    EXPECT_EQ(changed2, 1);
    if (oldThinLine) {
        EXPECT_FALSE(oldThinLine->isActive());
    }
    // AND the colours stay where they were
    const QGradientStops kept = w.glow->gradientStops();
    brivane::test::processEventsFor(50ms);
    EXPECT_EQ(w.glow->gradientStops(), kept);

    // WHEN the glow comes on screen again
    w.window->hide();
    w.window->show();

    // THEN the border's timers run again
    ASSERT_NE(model.thinLineTimer(), nullptr);
    ASSERT_NE(model.blurredLineTimer(), nullptr);
    EXPECT_TRUE(model.thinLineTimer()->isActive());
    EXPECT_TRUE(model.blurredLineTimer()->isActive());
}

TEST(GlowModelTest, DestructionPrintsItsMessage) {
    // GIVEN a model
    auto model = std::make_unique<GlowModel>();

    // WHEN it is destroyed
    testing::internal::CaptureStdout();
    model.reset();
    const std::string out = testing::internal::GetCapturedStdout();

    // THEN the line is on standard output
    EXPECT_EQ(out, "👽 Glow deinit call\n");
}

TEST(GlowModelTest, GlowOutlivingItsModelStartsNothing) {
    // GIVEN a glow whose model is gone
    auto model = std::make_unique<GlowModel>();
    GlowWindow w(model.get());
    testing::internal::CaptureStdout();
    model.reset();
    testing::internal::GetCapturedStdout();

    // WHEN it comes on screen
    w.window->show();

    // THEN it still paints and does not crash
    EXPECT_FALSE(w.glow->grab().isNull());
}

TEST(GlowModelTest, ARunningGlowStopsWhenItsModelGoesAway) {
    // GIVEN a glow on screen whose timers run
    auto model = std::make_unique<GlowModel>();
    GlowWindow w(model.get());
    w.window->show();
    ASSERT_NE(model->thinLineTimer(), nullptr);

    // WHEN the model is destroyed
    testing::internal::CaptureStdout();
    model.reset();
    testing::internal::GetCapturedStdout();

    // THEN the border's own timers stop with it
    for (const QTimer* timer : w.glow->findChildren<QTimer*>()) {
        EXPECT_FALSE(timer->isActive());
    }
}

} // namespace
