#pragma once

#include <QWidget>

class QTabWidget;

namespace brivane::app {

class AccountSettingsViewModel;
class HotkeySettingsView;
class AccountSettingsView;
class HotkeySettingsViewModel;
class SettingsModel;

// The settings window: the tabs "General" and "Account". The window's title is the selected
// tab's label, which is how the tray menu's "Settings" finds it.
class SettingsView final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 400;

    // The tab models are taken over; the settings view model is the program's one.
    SettingsView(SettingsModel& settings, HotkeySettingsViewModel* general, AccountSettingsViewModel* account,
                 QWidget* parent = nullptr);

    SettingsModel& settingsViewModel() const noexcept { return settings_; }
    QTabWidget* tabs() const noexcept { return tabs_; }
    HotkeySettingsView* generalTab() const noexcept { return general_; }
    AccountSettingsView* accountTab() const noexcept { return account_; }

  private:
    SettingsModel& settings_;
    QTabWidget* tabs_ = nullptr;
    HotkeySettingsView* general_ = nullptr;
    AccountSettingsView* account_ = nullptr;
};

} // namespace brivane::app
