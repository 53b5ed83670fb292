// The action bar window: its look as a window, its buttons, its sheets and its reset.
#include "capture/ActionBarWindow.h"

#include "capture/ActionBar.h"
#include "capture/ActionBarPlacement.h"
#include "capture/PickerList.h"
#include "support/EventLoopWait.h"
#include "support/WidgetMouse.h"
#include "ui/ExpandableButton.h"
#include "ui/ExpandableButtonLabel.h"
#include "ui/GlowModel.h"
#include "ui/HoverStyle.h"

#include <QCoreApplication>
#include <QHoverEvent>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

using namespace brivane::capture;
using namespace brivane::actions;
using namespace brivane::ui;

namespace {

class ActionBarWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bar.model().setPrinter([](const std::string&) {});
        ActionBarModel* model = &bar.model();
        QObject::connect(model, &ActionBarModel::explainRequested, [this] { ++explains; });
        QObject::connect(model, &ActionBarModel::answerRequested, [this] { ++answers; });
        QObject::connect(model, &ActionBarModel::translateRequested,
                         [this](const QString& language) { translated = language; });
        QObject::connect(model, &ActionBarModel::rewriteRequested,
                         [this](RewriteStyle style) { rewritten = style; });
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ActionBarWindow bar;
    int explains = 0;
    int answers = 0;
    std::optional<QString> translated;
    std::optional<RewriteStyle> rewritten;
};

} // namespace

TEST_F(ActionBarWindowTest, IsASmallFramelessToolWindowThatNeverTakesTheFocus) {
    // GIVEN the bar THEN it is 350 x 45, frameless, above other windows and never activated
    EXPECT_EQ(bar.size(), QSize(350, 45));
    EXPECT_EQ(bar.view()->geometry(), QRect(0, 0, 350, 45));
    const Qt::WindowFlags flags = bar.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(bar.testAttribute(Qt::WA_ShowWithoutActivating));
    // AND its four actions read as they should
    EXPECT_EQ(bar.view()->explainButton()->text(), QStringLiteral("Explain"));
    EXPECT_EQ(bar.view()->answerButton()->label()->text(), QStringLiteral("Answer"));
    EXPECT_EQ(bar.view()->translateButton()->label()->text(), QStringLiteral("Translate"));
    EXPECT_EQ(bar.view()->rewriteButton()->label()->text(), QStringLiteral("Rewrite"));
    EXPECT_EQ(bar.view()->answerButton()->label()->systemImage(),
              QStringLiteral("checkmark.circle.badge.questionmark"));
    EXPECT_EQ(bar.view()->translateButton()->label()->systemImage(), QStringLiteral("globe"));
    EXPECT_EQ(bar.view()->rewriteButton()->label()->systemImage(), QStringLiteral("square.and.pencil"));
}

TEST_F(ActionBarWindowTest, ExplainAndAnswerClicksCallTheirSlotsAtOnce) {
    // WHEN Explain and Answer are clicked
    bar.view()->explainButton()->click();
    bar.view()->answerButton()->label()->click();
    // THEN each slot ran once, and no sheet opened
    EXPECT_EQ(explains, 1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(bar.view()->languagesSheet(), nullptr);
    EXPECT_EQ(bar.view()->stylesSheet(), nullptr);
}

TEST_F(ActionBarWindowTest, TranslateOpensTheLanguageSheetAndSelectHandsTheLanguageOver) {
    // GIVEN the bar on screen
    bar.placeAt(QPointF(200, 300));
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.pos(), QPoint(200, 300));

    // WHEN Translate is clicked
    bar.view()->translateButton()->label()->click();

    // THEN the language sheet shows all 50 labels with nothing selected
    PickerList* sheet = bar.view()->languagesSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isWindow());
    EXPECT_EQ(sheet->model().mode(), PickerMode::languages);
    EXPECT_EQ(sheet->list()->count(), 50);
    EXPECT_FALSE(sheet->model().current().has_value());

    // WHEN "🇮🇳 Tamil" is selected and Select clicked
    sheet->model().select(QStringLiteral("🇮🇳 Tamil"));
    sheet->selectButton()->click();

    // THEN the sheet closes at once and " Tamil" reaches the Translate slot a moment later
    EXPECT_FALSE(bar.model().languagePickerShown());
    EXPECT_EQ(bar.view()->languagesSheet(), nullptr);
    EXPECT_FALSE(translated.has_value());
    ASSERT_TRUE(brivane::test::processEventsUntil([&] { return translated.has_value(); }));
    EXPECT_EQ(*translated, QStringLiteral(" Tamil"));
}

TEST_F(ActionBarWindowTest, RewriteSheetsCloseButtonClosesItWithoutAChoice) {
    // GIVEN the tone sheet, opened by Rewrite
    bar.placeAt(QPointF(10, 10));
    bar.view()->rewriteButton()->label()->click();
    PickerList* sheet = bar.view()->stylesSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->model().mode(), PickerMode::rewriteStyle);
    EXPECT_EQ(sheet->list()->count(), 6);

    // WHEN its close button is clicked
    sheet->closeButton()->click();

    // THEN the sheet is gone and nothing was handed over
    EXPECT_FALSE(bar.model().stylePickerShown());
    EXPECT_EQ(bar.view()->stylesSheet(), nullptr);
    brivane::test::processEventsFor(std::chrono::milliseconds(600));
    EXPECT_FALSE(rewritten.has_value());

    // AND reopening shows a new sheet without a selection
    bar.view()->rewriteButton()->label()->click();
    ASSERT_NE(bar.view()->stylesSheet(), nullptr);
    EXPECT_FALSE(bar.view()->stylesSheet()->model().current().has_value());
}

TEST_F(ActionBarWindowTest, ResetClosesTheSheetStopsTheGlowAndKeepsTheSlots) {
    // GIVEN the bar on screen with its glow running and the language sheet open
    bar.placeAt(QPointF(0, 0));
    ASSERT_TRUE(brivane::test::processEventsUntil([&] {
        return bar.glowModel().thinLineTimer() != nullptr && bar.glowModel().blurredLineTimer() != nullptr;
    }));
    bar.view()->translateButton()->label()->click();
    ASSERT_NE(bar.view()->languagesSheet(), nullptr);

    // WHEN the bar is reset, twice
    bar.resetState();
    bar.resetState();

    // THEN the sheet and the glow's timers are gone, and the slots still act
    EXPECT_FALSE(bar.model().languagePickerShown());
    EXPECT_EQ(bar.view()->languagesSheet(), nullptr);
    EXPECT_EQ(bar.glowModel().thinLineTimer(), nullptr);
    EXPECT_EQ(bar.glowModel().blurredLineTimer(), nullptr);
    bar.view()->explainButton()->click();
    EXPECT_EQ(explains, 1);

    // AND when the bar is shown again for the next capture its glow starts again
    bar.close();
    bar.placeAt(QPointF(0, 0));
    EXPECT_TRUE(
        brivane::test::processEventsUntil([&] { return bar.glowModel().thinLineTimer() != nullptr; }));
}

TEST(ActionBarSheetPlacementTest, HangsFromTheBarAndStaysOnTheScreen) {
    const QSizeF sheet(360, 250);
    const QRectF screen(0, 0, 1920, 1080);
    const struct {
        const char* what;
        QRectF bar;
        QPointF origin;
    } cases[] = {
        {"centred under the bar's top edge", QRectF(500, 300, 350, 45), QPointF(495, 300)},
        {"near the bottom: rises from the bar's bottom edge", QRectF(500, 1000, 350, 45), QPointF(495, 795)},
        {"at the left edge", QRectF(0, 300, 350, 45), QPointF(0, 300)},
        {"at the right edge", QRectF(1570, 300, 350, 45), QPointF(1560, 300)},
    };
    for (const auto& c : cases) {
        // GIVEN a bar WHEN a sheet opens THEN it lands where the case says
        EXPECT_EQ(ActionBarPlacement::sheetOrigin(c.bar, screen, sheet), c.origin) << c.what;
    }
}

TEST_F(ActionBarWindowTest, ClosingTheBarDropsAHoverTheWindowCouldNotSeeEnd) {
    // GIVEN the bar on screen with the pointer over Explain and Answer
    bar.placeAt(QPointF(0, 0));
    QToolButton* explain = bar.view()->explainButton();
    auto* modifier = explain->findChild<HoverStyle*>();
    ASSERT_NE(modifier, nullptr);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(explain, &enter);
    QHoverEvent hover(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(bar.view()->answerButton(), &hover);
    ASSERT_TRUE(modifier->isHovering());
    ASSERT_TRUE(bar.view()->answerButton()->isHovering());

    // WHEN the capture ends and the bar is closed under the pointer
    bar.close();

    // THEN neither button looks hovered when the bar shows again
    EXPECT_FALSE(modifier->isHovering());
    EXPECT_FALSE(bar.view()->answerButton()->isHovering());
    EXPECT_FALSE(bar.view()->answerButton()->label()->isTextShown());
}

TEST_F(ActionBarWindowTest, DraggingTheBackgroundMovesTheBar) {
    // GIVEN the bar at (300, 200)
    bar.placeAt(QPointF(300, 200));
    ASSERT_EQ(bar.pos(), QPoint(300, 200));

    // WHEN its background is dragged 20 right and 10 down
    brivane::test::WidgetMouse::press(bar.view(), QPoint(6, 20));
    brivane::test::WidgetMouse::move(bar.view(), QPoint(26, 30));
    brivane::test::WidgetMouse::release(bar.view(), QPoint(26, 30));

    // THEN the bar moved with the pointer, and a later move without the button does nothing
    EXPECT_EQ(bar.pos(), QPoint(320, 210));
    brivane::test::WidgetMouse::move(bar.view(), QPoint(60, 30), Qt::NoButton);
    EXPECT_EQ(bar.pos(), QPoint(320, 210));
}
