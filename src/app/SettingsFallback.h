#pragma once

namespace brivane::app {

// Another way to open the settings, for when the program's own settings window cannot be made:
// openSettingsWindow() tries showSettingsWindow() first, then showPreferencesWindow(). Each answers
// whether it had a window to show; by default neither has.
class SettingsFallback {
  public:
    virtual ~SettingsFallback() = default;
    virtual bool showSettingsWindow() { return false; }
    virtual bool showPreferencesWindow() { return false; }
};

} // namespace brivane::app
