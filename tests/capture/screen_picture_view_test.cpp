#include "capture/ScreenPictureView.h"
#include "capture/SelectionOverlay.h"

#include "support/EventLoopWait.h"
#include "support/WidgetMouse.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace brivane::capture;
using namespace brivane::actions;
using brivane::test::WidgetMouse;

namespace {

// A frozen frame the size of the primary screen whose pixels name their position.
QImage frameFor(QScreen* screen) {
    QImage frame(screen->geometry().size(), QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            frame.setPixel(x, y, qRgb(x % 256, y % 256, 200));
        }
    }
    return frame;
}

struct CaptureWindow {
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage frame = frameFor(screen);
    ScreenPictureView view{frame, screen};

    SelectionOverlay* selection() {
        view.showSelectionView();
        return view.selectionView();
    }
};

} // namespace

TEST(ScreenPictureViewTest, SelectionViewComesAfterTheDelayAndTheInstructionGoesAtTheFirstPress) {
    // GIVEN a capture window just shown
    CaptureWindow w;
    w.view.show();
    // THEN at first only the picture and the instruction show
    EXPECT_FALSE(w.view.displayOverlay());
    EXPECT_TRUE(w.view.displayInstructionOverlay());
    EXPECT_EQ(w.view.instruction()->text(), QStringLiteral("Click and drag to capture part of your screen"));

    // WHEN the short delay has passed THEN the selection view covers the window
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return w.view.displayOverlay(); }));
    EXPECT_EQ(w.view.selectionView()->geometry(), w.view.rect());
    EXPECT_TRUE(w.view.instruction()->isVisible());

    // WHEN the user presses THEN the instruction goes and does not come back
    QSignalSpy presses(w.view.selectionView(), &SelectionOverlay::mousePressed);
    WidgetMouse::click(w.view.selectionView(), QPoint(100, 100));
    EXPECT_FALSE(w.view.displayInstructionOverlay());
    EXPECT_FALSE(w.view.instruction()->isVisible());
    WidgetMouse::click(w.view.selectionView(), QPoint(120, 120));
    EXPECT_FALSE(w.view.instruction()->isVisible());
    // AND every left press was reported, a right press none
    WidgetMouse::click(w.view.selectionView(), QPoint(130, 130), Qt::RightButton);
    EXPECT_EQ(presses.count(), 2);
}

TEST(ScreenPictureViewTest, ClickGivesTheClickBoxAndPlacesTheBarAboveIt) {
    // GIVEN the selection view
    CaptureWindow w;
    SelectionOverlay* selection = w.selection();
    std::optional<QPointF> bar;
    QObject::connect(selection, &SelectionOverlay::actionBarPlacement, [&bar](QPointF p) { bar = p; });
    const QPoint click(w.view.width() / 2, w.view.height() / 2 + 50);

    // WHEN the user clicks without dragging
    WidgetMouse::click(selection, click);

    // THEN the box is 600 x 350 centred on the click and the bar goes 5 points above it, centred
    const QRectF expected(click.x() - 300.0, click.y() - 175.0, 600, 350);
    EXPECT_EQ(selection->model().box(), expected);
    ASSERT_TRUE(bar.has_value());
    const QRectF screen = w.screen->geometry();
    if (expected.top() - 50 >= 0) {
        EXPECT_EQ(*bar,
                  QPointF(screen.left() + expected.center().x() - 175, screen.top() + expected.top() - 50));
    }
}

TEST(ScreenPictureViewTest, DimsOutsideTheBoxAndShowsTheFrozenPixelsInside) {
    // GIVEN a box drawn by a drag from (100, 100) to (300, 250)
    CaptureWindow w;
    SelectionOverlay* selection = w.selection();
    WidgetMouse::press(selection, QPoint(100, 100));
    WidgetMouse::move(selection, QPoint(300, 250));
    WidgetMouse::release(selection, QPoint(300, 250));
    ASSERT_EQ(selection->model().box(), QRectF(100, 100, 200, 150));

    // WHEN the window is rendered
    const QImage shot = w.view.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // THEN inside the box the frozen pixels show unchanged
    EXPECT_EQ(shot.pixel(200, 175), w.frame.pixel(200, 175));
    // and outside they are dimmed to 40 % of their brightness
    const QColor outside(shot.pixel(20, 400));
    EXPECT_NEAR(outside.blue(), 200 * 0.4, 2);
    // and the top-left handle's bend, 5 points outside the corner, is white
    EXPECT_EQ(QColor(shot.pixel(95, 95)), QColor(Qt::white));
}

TEST(ScreenPictureViewTest, NoHandlesWhileANewBoxIsDrawn) {
    CaptureWindow w;
    SelectionOverlay* selection = w.selection();
    // GIVEN a box being drawn (button still down)
    WidgetMouse::press(selection, QPoint(100, 100));
    WidgetMouse::move(selection, QPoint(300, 250));
    // WHEN rendered THEN no white handle at the corner
    const QImage shot = w.view.grab().toImage();
    EXPECT_NE(QColor(shot.pixel(95, 95)), QColor(Qt::white));
    EXPECT_FALSE(selection->model().handlesVisible());
}

TEST(ScreenPictureViewTest, CaptureTakesTheBoxFromTheFrozenFrameAndPutsItOnTheClipboard) {
    CaptureWindow w;
    SelectionOverlay* selection = w.selection();
    std::optional<QImage> captured;
    std::optional<CaptureAction::Kind> kind;
    QObject::connect(selection, &SelectionOverlay::selectionCaptured,
                     [&](const QImage& image, const CaptureAction& p) {
                         captured = image;
                         kind = p.kind();
                     });

    // GIVEN no box WHEN an action comes THEN nothing happens
    selection->captureSelection(CaptureAction::Explain());
    EXPECT_FALSE(captured.has_value());

    // GIVEN a box of 120 x 80 at (40, 60)
    WidgetMouse::press(selection, QPoint(40, 60));
    WidgetMouse::move(selection, QPoint(160, 140));
    WidgetMouse::release(selection, QPoint(160, 140));

    // WHEN Explain is chosen
    selection->captureSelection(CaptureAction::Explain());

    // THEN the picture is exactly the frozen frame's pixels under the box, and it is on the clipboard
    ASSERT_TRUE(captured.has_value());
    EXPECT_EQ(kind, CaptureAction::Kind::Explain);
    EXPECT_EQ(captured->convertToFormat(QImage::Format_RGB32), w.frame.copy(40, 60, 120, 80));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(120, 80));
    // AND the clipboard's PNG records the screen's density (72 dpi at scale 1)
    const QByteArray png = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png"));
    const QImage back = QImage::fromData(png, "png");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(std::lround(back.dotsPerMeterX() * 0.0254), std::lround(72 * w.frame.devicePixelRatio()));
}

TEST(ScreenPictureViewTest, BoxOffTheFrozenFrameEndsTheCapture) {
    CaptureWindow w;
    SelectionOverlay* selection = w.selection();
    bool failed = false;
    QObject::connect(selection, &SelectionOverlay::captureFailed, [&failed] { failed = true; });
    // GIVEN a box moved wholly off the screen
    WidgetMouse::press(selection, QPoint(100, 100));
    WidgetMouse::move(selection, QPoint(300, 250));
    WidgetMouse::release(selection, QPoint(300, 250));
    WidgetMouse::press(selection, QPoint(150, 150));
    WidgetMouse::move(selection, QPoint(5000, 5000));
    WidgetMouse::release(selection, QPoint(5000, 5000));
    // WHEN an action comes THEN the capture fails cleanly instead of crashing
    selection->captureSelection(CaptureAction::Answer());
    EXPECT_TRUE(failed);
}

TEST(ScreenPictureViewTest, PictureFillsTheWindowKeepingItsAspect) {
    struct Case {
        QSizeF picture;
        QSizeF view;
        QRectF drawn;
    };
    const Case cases[] = {
        {{1920, 1080}, {1920, 1080}, QRectF(0, 0, 1920, 1080)},
        {{1000, 1000}, {2000, 1000}, QRectF(0, -500, 2000, 2000)},
        {{2000, 1000}, {1000, 1000}, QRectF(-500, 0, 2000, 1000)},
    };
    for (const Case& c : cases) {
        // GIVEN a picture and a window WHEN filled THEN scaled to cover, centred
        EXPECT_EQ(ScreenPictureView::fillRect(c.picture, c.view), c.drawn);
    }
}
