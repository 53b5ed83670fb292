/*
 * Opens the settings window; when open() returns null, asks the fallback for its settings window,
 * then its preferences window.
 */
#include "app/OpenSettingsWindow.h"

#include "app/SettingsFallback.h"
#include "app/SettingsWindow.h"

namespace brivane::app {

void openSettingsWindow(SettingsWindow& settings, SettingsFallback* fallback) {
    if (settings.open() != nullptr || fallback == nullptr) {
        return;
    }
    if (!fallback->showSettingsWindow()) {
        fallback->showPreferencesWindow();
    }
}

} // namespace brivane::app
