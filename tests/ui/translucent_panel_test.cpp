#include "ui/TranslucentPanel.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using brivane::ui::TranslucentPanel;
using State = TranslucentPanel::State;

namespace {

TEST(TranslucentPanelTest, ActiveIsTranslucentInactiveIsOpaque) {
    struct Case {
        State state;
        bool translucent;
    };
    for (const Case c : {Case{State::active, true}, Case{State::inactive, false}}) {
        // GIVEN a panel in a translucent window
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(200, 100);
        auto* view = new TranslucentPanel(true, &window);
        view->setState(c.state);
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
    // GIVEN a panel in a window that cannot show through (no compositor, or an ordinary window)
    QWidget window;
    window.resize(200, 100);
    auto* view = new TranslucentPanel(false, &window);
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
