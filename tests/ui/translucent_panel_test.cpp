#include "ui/TranslucentPanelBacking.h"
#include "ui/TranslucentPanel.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using brivane::ui::TranslucentPanelBacking;
using brivane::ui::TranslucentPanel;
using Material = TranslucentPanel::Material;
using BlendingMode = TranslucentPanel::BlendingMode;
using State = TranslucentPanel::State;

namespace {

struct PanelCase {
    const char* panel;
    bool emphasized;
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.panel;
}

class PanelBackingTable : public testing::TestWithParam<PanelCase> {};

TEST_P(PanelBackingTable, BlendsWithinTheWindowUntilTheFirstUpdateThenMirrorsTheFields) {
    // GIVEN a panel's backing: popover material, behind-window, active
    const PanelCase& c = GetParam();
    TranslucentPanel view(Material::popover, BlendingMode::behindWindow, State::active, c.emphasized);
    TranslucentPanelBacking* hosted = view.coordinator().visualEffectView();

    // THEN before its first update the hosted view blends within the window and is not layered
    EXPECT_EQ(hosted->blendingMode(), BlendingMode::withinWindow);
    EXPECT_FALSE(hosted->wantsLayer());

    // WHEN it is shown (its first update)
    view.resize(200, 100);
    view.show();

    // THEN the hosted view carries the four fields and the layer flag
    EXPECT_EQ(view.coordinator().visualEffectView(), hosted);
    EXPECT_EQ(hosted->material(), Material::popover);
    EXPECT_EQ(static_cast<int>(hosted->material()), 6);
    EXPECT_EQ(hosted->blendingMode(), BlendingMode::behindWindow);
    EXPECT_EQ(static_cast<int>(hosted->blendingMode()), 0);
    EXPECT_EQ(hosted->state(), State::active);
    EXPECT_EQ(static_cast<int>(hosted->state()), 1);
    EXPECT_EQ(hosted->isEmphasized(), c.emphasized);
    EXPECT_TRUE(hosted->wantsLayer());
    EXPECT_EQ(hosted->geometry(), view.rect());
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelBackingTable,
                         testing::Values(PanelCase{"action_bar_and_dialogs", true}, PanelCase{"answer_view", false}),
                         [](const testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.panel); });

TEST(TranslucentPanelTest, EveryUpdateAssignsAllSettingsInOrder) {
    // GIVEN a shown backing
    TranslucentPanel view(Material::popover, BlendingMode::behindWindow, State::active, true);
    view.show();
    QStringList assigned;
    QObject::connect(view.coordinator().visualEffectView(), &TranslucentPanelBacking::settingAssigned,
                     [&](const QString& name) { assigned.append(name); });

    // WHEN it is updated with unchanged fields
    view.updatePlatformView();

    // THEN all settings are assigned again, in order, and keep their values
    EXPECT_EQ(assigned, (QStringList{"material", "blendingMode", "state", "emphasized", "wantsLayer"}));
    EXPECT_EQ(view.coordinator().visualEffectView()->material(), Material::popover);
    EXPECT_TRUE(view.coordinator().visualEffectView()->isEmphasized());

    // WHEN one field changes
    assigned.clear();
    view.setEmphasized(false);

    // THEN the whole update runs again with the new value
    EXPECT_EQ(assigned.size(), 5);
    EXPECT_FALSE(view.coordinator().visualEffectView()->isEmphasized());
}

TEST(TranslucentPanelTest, ActiveMaterialIsTranslucentInactiveIsOpaque) {
    struct Case {
        State state;
        bool translucent;
    };
    for (const Case c : {Case{State::active, true}, Case{State::inactive, false}}) {
        // GIVEN a backing in a translucent window
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(200, 100);
        auto* view = new TranslucentPanel(Material::popover, BlendingMode::behindWindow, c.state, true, &window);
        view->resize(200, 100);
        window.show();

        // WHEN it is grabbed
        const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);

        // THEN its middle is the window colour, see-through only while active, and its corners round
        const QColor middle = image.pixelColor(100, 50);
        const QColor windowColour = view->palette().color(QPalette::Window);
        EXPECT_NEAR(middle.red(), windowColour.red(), 3);
        if (c.translucent) {
            EXPECT_GT(middle.alpha(), 180);
            EXPECT_LT(middle.alpha(), 255);
        } else {
            EXPECT_EQ(middle.alpha(), 255);
        }
        EXPECT_LT(image.pixelColor(0, 0).alpha(), 40);
    }
}

TEST(TranslucentPanelTest, InAnOpaqueWindowTheCornersTakeTheWindowColour) {
    // GIVEN a backing in a window that cannot show through (no compositor, or an ordinary window)
    QWidget window;
    window.resize(200, 100);
    auto* view = new TranslucentPanel(Material::popover, BlendingMode::behindWindow, State::active, false, &window);
    view->resize(200, 100);
    window.show();
    // WHEN it is grabbed
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // THEN the corners are the window colour, never black
    const QColor corner = image.pixelColor(0, 0);
    const QColor windowColour = view->palette().color(QPalette::Window);
    EXPECT_EQ(corner.alpha(), 255);
    EXPECT_NEAR(corner.red(), windowColour.red(), 3);
    EXPECT_NEAR(corner.green(), windowColour.green(), 3);
}

} // namespace
