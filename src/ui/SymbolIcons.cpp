/*
 * Looks up SVG icons in the compiled resource bundle by name, against two fixed name lists, and
 * wraps each one in a TintedSvgIconEngine with the given tint. Every lookup first registers the
 * resources once, then checks that the name is listed and that its file exists. If either check
 * fails it logs a warning and returns a null icon.
 */
#include "ui/SymbolIcons.h"

#include "brivane/logger/Log.h"
#include "ui/TintedSvgIconEngine.h"

#include <QFile>

#include <mutex>

// Resources of a static library are registered by hand, once, before the first lookup.
static void registerIconResources() {
    static std::once_flag once;
    // call_once registers the resources only once, even when first callers race; the macro is used
    // at global scope because Qt does not allow it inside a namespace.
    std::call_once(once, [] { Q_INIT_RESOURCE(icons); });
}

namespace brivane::ui {

QStringList SymbolIcons::symbolNames() {
    return {QStringLiteral("brain"),
            QStringLiteral("checkmark.circle.badge.questionmark"),
            QStringLiteral("globe"),
            QStringLiteral("square.and.pencil"),
            QStringLiteral("checkmark.circle"),
            QStringLiteral("checkmark.seal"),
            QStringLiteral("xmark"),
            QStringLiteral("arrow.triangle.2.circlepath"),
            QStringLiteral("checkmark"),
            QStringLiteral("rectangle.portrait.on.rectangle.portrait"),
            QStringLiteral("gear"),
            QStringLiteral("at"),
            QStringLiteral("scope")};
}

QStringList SymbolIcons::artworkNames() {
    return {QStringLiteral("AppIcon"), QStringLiteral("StatusBar"), QStringLiteral("AppLogo2")};
}

QString SymbolIcons::resourcePath(const QString& name) {
    // For example, "gear" maps to ":/icons/gear.svg".
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

bool SymbolIcons::hasSymbol(const QString& name) {
    // The list is rebuilt on each call, so the check is a linear search over its 13 names.
    return symbolNames().contains(name);
}

QIcon SymbolIcons::symbolIcon(const QString& name, const QColor& tint) {
    registerIconResources();
    // A name must both be listed and have a file, so a listed symbol whose drawing is absent still
    // logs and gives a null icon.
    if (!hasSymbol(name) || !QFile::exists(resourcePath(name))) {
        brivane::logger::log(("No drawing for the symbol \"" + name + "\"").toStdString(),
                             brivane::logger::Level::warn);
        return {};
    }
    return QIcon(new TintedSvgIconEngine(resourcePath(name), tint));
}

QIcon SymbolIcons::artwork(const QString& name, const QColor& tint) {
    registerIconResources();
    if (!artworkNames().contains(name) || !QFile::exists(resourcePath(name))) {
        brivane::logger::log(("No artwork named \"" + name + "\"").toStdString(),
                             brivane::logger::Level::warn);
        return {};
    }
    return QIcon(new TintedSvgIconEngine(resourcePath(name), tint));
}

// A free-function form that forwards to the class lookup with the same name and tint.
QIcon symbolIcon(const QString& name, const QColor& tint) {
    return SymbolIcons::symbolIcon(name, tint);
}

} // namespace brivane::ui
