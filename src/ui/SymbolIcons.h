#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

namespace brivane::ui {

// Our own drawings for the symbol names the views use ("xmark", "globe", ...) and for the
// artwork ("AppIcon", "StatusBar", "AppLogo2"), kept in the program's resources.
class SymbolIcons {
  public:
    SymbolIcons() = delete;

    // Every symbol name that has a drawing.
    static QStringList symbolNames();
    static bool hasSymbol(const QString& name);
    // The symbol drawn in one colour (pass the text colour); a null icon for an unknown name.
    static QIcon symbolIcon(const QString& name, const QColor& tint);

    // Every artwork name.
    static QStringList artworkNames();
    // The artwork in its own colours; with a valid tint, in that one colour.
    static QIcon artwork(const QString& name, const QColor& tint = QColor());
    // Resource path of a symbol or artwork drawing.
    static QString resourcePath(const QString& name);
};

// Shorthand for SymbolIcons::symbolIcon().
QIcon symbolIcon(const QString& name, const QColor& tint);

} // namespace brivane::ui
