#pragma once

namespace brivane::app {

class SettingsFallback;
class SettingsWindow;

// Opens the settings window from code (the tray menu's "Settings"). When the program's own window
// cannot be made, the fallback is asked: first for its settings window, else for its preferences
// window; without a fallback nothing changes.
void openSettingsWindow(SettingsWindow& settings, SettingsFallback* fallback = nullptr);

} // namespace brivane::app
