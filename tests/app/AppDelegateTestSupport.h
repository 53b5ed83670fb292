#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

namespace brivane::test {

// Fresh user-default and data folders for one start-up.
inline void useFreshFolders(const QTemporaryDir& folder) {
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", folder.filePath("data").toUtf8());
    qputenv("BRIVANE_SUPABASE_URL", "");
    qputenv("BRIVANE_UPDATE_FEED_URL", "");
}

// The visible top-level window that holds a widget of type T, if any.
template <class T> int countVisibleWindowsWith() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() &&
            (qobject_cast<T*>(window) != nullptr || window->findChild<T*>() != nullptr)) {
            ++count;
        }
    }
    return count;
}

} // namespace brivane::test
