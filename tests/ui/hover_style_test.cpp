#include "support/EventLoopWait.h"
#include "ui/ColorScheme.h"
#include "ui/FadingHoverStyle.h"
#include "ui/InstantHoverStyle.h"

#include <QApplication>
#include <QEvent>
#include <QHoverEvent>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using brivane::test::processEventsUntil;
using brivane::ui::ColorScheme;
using brivane::ui::FadingHoverStyle;
using brivane::ui::HoverStyle;
using brivane::ui::InstantHoverStyle;

namespace {

void sendHover(QWidget* widget, QEvent::Type type) {
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF outside(-1, -1);
    QHoverEvent event(type, type == QEvent::HoverLeave ? outside : inside, widget->mapToGlobal(inside),
                      type == QEvent::HoverEnter ? outside : inside);
    QApplication::sendEvent(widget, &event);
}

// A button inside a window, so a grab shows only what the button paints.
struct ButtonWindow {
    ButtonWindow() : window(std::make_unique<QWidget>()), button(new QPushButton(window.get())) {
        window->resize(120, 60);
        button->setGeometry(10, 10, 100, 40);
    }
    std::unique_ptr<QWidget> window;
    QPushButton* button;
};

struct AlphaCase {
    const char* name;
    ColorScheme scheme;
    double alpha;
};

void PrintTo(const AlphaCase& c, std::ostream* os) {
    *os << c.name;
}

class HoverAlphaTable : public testing::TestWithParam<AlphaCase> {};

TEST_P(HoverAlphaTable, HoverGreyIsTheSharedColourAtTheSchemesOpacity) {
    // GIVEN an appearance
    const AlphaCase& c = GetParam();

    // WHEN the hover grey for it is asked for
    const QColor grey = HoverStyle::hoverBackground(c.scheme);

    // THEN it is #282828 at 0.6 times the appearance's factor
    EXPECT_EQ(grey.red(), 40);
    EXPECT_EQ(grey.green(), 40);
    EXPECT_EQ(grey.blue(), 40);
    EXPECT_NEAR(grey.alphaF(), c.alpha, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Schemes, HoverAlphaTable,
                         testing::Values(AlphaCase{"dark", ColorScheme::dark, 0.54},
                                         AlphaCase{"light", ColorScheme::light, 0.24}),
                         [](const testing::TestParamInfo<AlphaCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(InstantHoverStyleTest, HoverTogglesBackgroundAndCornersAtOnce) {
    // GIVEN a button styled with the first modifier in dark mode
    ButtonWindow w;
    auto* modifier = InstantHoverStyle::apply(w.button, ColorScheme::dark);

    // THEN it is plain, square and without background while not hovered
    EXPECT_TRUE(w.button->isFlat());
    EXPECT_FALSE(modifier->isHovering());
    EXPECT_EQ(modifier->cornerRadius(), 0.0);
    EXPECT_EQ(modifier->backgroundColor().alpha(), 0);

    // WHEN the pointer enters
    sendHover(w.button, QEvent::HoverEnter);

    // THEN the grey and the 8-point corners are there in the same step, without animation
    EXPECT_TRUE(modifier->isHovering());
    EXPECT_EQ(modifier->cornerRadius(), 8.0);
    EXPECT_NEAR(modifier->backgroundColor().alphaF(), 0.54, 1e-3);

    // WHEN the pointer leaves
    sendHover(w.button, QEvent::HoverLeave);

    // THEN both go at once
    EXPECT_FALSE(modifier->isHovering());
    EXPECT_EQ(modifier->cornerRadius(), 0.0);
    EXPECT_EQ(modifier->backgroundColor().alpha(), 0);
}

TEST(FadingHoverStyleTest, KeepsRoundCornersAndFadesTheBackground) {
    // GIVEN a tool button styled with the second modifier in light mode
    QToolButton button;
    button.resize(80, 30);
    auto* modifier = FadingHoverStyle::apply(&button, ColorScheme::light);
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(modifier->cornerRadius(), 8.0);

    // WHEN the pointer enters
    sendHover(&button, QEvent::HoverEnter);

    // THEN the background fades in rather than jumping
    EXPECT_TRUE(modifier->isHovering());
    EXPECT_LT(modifier->backgroundProgress(), 1.0);
    ASSERT_TRUE(processEventsUntil([&] { return modifier->backgroundProgress() >= 1.0; }, 3s));
    EXPECT_NEAR(modifier->backgroundColor().alphaF(), 0.24, 1e-3);
    EXPECT_EQ(modifier->cornerRadius(), 8.0);

    // WHEN the appearance turns dark while hovered
    modifier->setColorScheme(ColorScheme::dark);

    // THEN the grey is denser
    EXPECT_NEAR(modifier->backgroundColor().alphaF(), 0.54, 1e-3);

    // WHEN the pointer leaves
    sendHover(&button, QEvent::HoverLeave);

    // THEN it fades out, keeping its corners
    EXPECT_GT(modifier->backgroundProgress(), 0.0);
    ASSERT_TRUE(processEventsUntil([&] { return modifier->backgroundProgress() <= 0.0; }, 3s));
    EXPECT_EQ(modifier->backgroundColor().alpha(), 0);
    EXPECT_EQ(modifier->cornerRadius(), 8.0);
}

TEST(FadingHoverStyleTest, HoveredButtonIsDrawnWithTheGreyAndRoundedCorners) {
    struct Case {
        ColorScheme scheme;
        int alpha;
    };
    for (const Case c : {Case{ColorScheme::dark, 138}, Case{ColorScheme::light, 61}}) {
        // GIVEN a hovered button of the second style, fully faded in
        ButtonWindow w;
        auto* modifier = FadingHoverStyle::apply(w.button, c.scheme);
        w.window->show();
        sendHover(w.button, QEvent::HoverEnter);
        ASSERT_TRUE(processEventsUntil([&] { return modifier->backgroundProgress() >= 1.0; }, 3s));

        // WHEN it is grabbed into an image
        const QImage image = w.button->grab().toImage().convertToFormat(QImage::Format_ARGB32);

        // THEN its middle is the grey at the appearance's alpha and its corner pixel is clipped
        const QColor middle = image.pixelColor(50, 20);
        EXPECT_NEAR(middle.alpha(), c.alpha, 2);
        EXPECT_NEAR(middle.red(), 40, 3);
        EXPECT_NEAR(middle.blue(), 40, 3);
        EXPECT_LT(image.pixelColor(0, 0).alpha(), 10);
    }
}

TEST(FadingHoverStyleTest, NotHoveredButtonHasNoBackground) {
    // GIVEN a button of the second style that the pointer never entered
    ButtonWindow w;
    FadingHoverStyle::apply(w.button, ColorScheme::dark);
    w.window->show();

    // WHEN it is grabbed
    const QImage image = w.button->grab().toImage().convertToFormat(QImage::Format_ARGB32);

    // THEN nothing is drawn behind its (empty) label
    EXPECT_EQ(image.pixelColor(50, 20).alpha(), 0);
}

TEST(ColorSchemeTest, DarkWhenTheWindowIsDarkerThanItsText) {
    // GIVEN a dark and a light palette
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QPalette light;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, Qt::black);

    // THEN each is recognised
    EXPECT_EQ(brivane::ui::colorSchemeOf(dark), ColorScheme::dark);
    EXPECT_EQ(brivane::ui::colorSchemeOf(light), ColorScheme::light);
}

} // namespace
