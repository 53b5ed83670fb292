#pragma once

class QObject;

namespace brivane::app {

// Opens the settings window from code (the status-bar menu's "Settings"). When the program's own
// window cannot be made, the application delegate is asked: first its slot showSettingsWindow(),
// else showPreferencesWindow(); a delegate with neither changes nothing.
void openSettingsWindow(QObject* applicationDelegate = nullptr);

} // namespace brivane::app
