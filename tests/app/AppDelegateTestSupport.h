#pragma once

#include "app/AppComponents.h"
#include "app/AppDelegate.h"
#include "support/MemorySecretStore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <utility>

namespace brivane::test {

// Fresh user-default and data folders for one start-up.
inline void useFreshFolders(const QTemporaryDir& folder) {
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", folder.filePath("data").toUtf8());
    qputenv("BRIVANE_SUPABASE_URL", "");
    qputenv("BRIVANE_UPDATE_FEED_URL", "");
}

// One start of the program in fresh folders: its components (the chat key kept in memory, and
// whatever else the test puts in place) and the delegate over them.
struct FreshStart {
    explicit FreshStart(app::AppComponents::Options options = {})
        : components(inFreshFolders(folder, std::move(options))), delegate(components) {}

    QTemporaryDir folder;
    app::AppComponents components;
    app::AppDelegate delegate;

  private:
    static app::AppComponents::Options inFreshFolders(const QTemporaryDir& folder,
                                                      app::AppComponents::Options options) {
        useFreshFolders(folder);
        if (!options.secrets) {
            options.secrets = std::make_shared<MemorySecretStore>();
        }
        return options;
    }
};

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
