#include "ui/SymbolIcons.h"

#include <QImage>
#include <QPixmap>
#include <QSvgRenderer>
#include <gtest/gtest.h>

using brivane::ui::SymbolIcons;

namespace {

// Counts pixels that are visibly drawn, and checks they carry the tint.
struct InkStats {
    int drawn = 0;
    int offTint = 0;
};

InkStats inkOf(const QIcon& icon, const QColor& tint, int size) {
    const QImage image = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    InkStats stats;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 200)
                continue;
            ++stats.drawn;
            if (std::abs(pixel.red() - tint.red()) > 2 || std::abs(pixel.green() - tint.green()) > 2 ||
                std::abs(pixel.blue() - tint.blue()) > 2) {
                ++stats.offTint;
            }
        }
    }
    return stats;
}

TEST(SymbolIconsTest, EverySymbolTheViewsNameIsDrawnInTheTint) {
    // GIVEN the symbol names used by the views and a text colour
    const QColor tint(30, 144, 255);
    const QStringList names = {"brain",
                               "checkmark.circle.badge.questionmark",
                               "globe",
                               "square.and.pencil",
                               "checkmark.circle",
                               "checkmark.seal",
                               "xmark",
                               "arrow.triangle.2.circlepath",
                               "checkmark",
                               "rectangle.portrait.on.rectangle.portrait",
                               "gear",
                               "at",
                               "scope"};
    EXPECT_EQ(SymbolIcons::symbolNames().size(), names.size());
    for (const QString& name : names) {
        // WHEN the icon is drawn at 32 pixels
        const QIcon icon = brivane::ui::symbolIcon(name, tint);

        // THEN it has ink, and all of it is the tint
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        EXPECT_TRUE(QSvgRenderer(SymbolIcons::resourcePath(name)).isValid()) << name.toStdString();
        const InkStats stats = inkOf(icon, tint, 32);
        EXPECT_GT(stats.drawn, 20) << name.toStdString();
        EXPECT_EQ(stats.offTint, 0) << name.toStdString();
    }
}

TEST(SymbolIconsTest, UnknownSymbolGivesANullIcon) {
    // WHEN a name without a drawing is asked for
    // THEN the icon is null rather than a broken image
    EXPECT_TRUE(brivane::ui::symbolIcon("no.such.symbol", Qt::black).isNull());
    EXPECT_TRUE(brivane::ui::symbolIcon("AppIcon", Qt::black).isNull());
}

TEST(SymbolIconsTest, ArtworkIsDrawnAndTheTrayImageTakesATint) {
    // GIVEN the three artwork names
    for (const QString& name : SymbolIcons::artworkNames()) {
        // WHEN each is drawn
        const QIcon icon = SymbolIcons::artwork(name);

        // THEN it is valid and has ink
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        EXPECT_TRUE(QSvgRenderer(SymbolIcons::resourcePath(name)).isValid()) << name.toStdString();
        EXPECT_GT(inkOf(icon, Qt::black, 64).drawn, 50) << name.toStdString();
    }
    // AND the monochrome tray image follows the panel's text colour
    const InkStats white = inkOf(SymbolIcons::artwork("StatusBar", Qt::white), Qt::white, 22);
    EXPECT_GT(white.drawn, 10);
    EXPECT_EQ(white.offTint, 0);
    EXPECT_TRUE(SymbolIcons::artwork("Unknown").isNull());
}

} // namespace
