/*
 * Searches the application's top-level widgets for a visible one with exactly the given title,
 * answering the first match.
 */
#include "support/TopLevelWindows.h"

#include <QApplication>
#include <QWidget>

namespace brivane::test {

QWidget* TopLevelWindows::openTitled(const QString& title) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowTitle() == title) {
            return window;
        }
    }
    return nullptr;
}

} // namespace brivane::test
