#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace brivane::app {

class SettingsModel;
class SettingsView;

// The program's one settings window, made on first opening over the settings view model and then
// brought back for the rest of the run.
class SettingsWindow final : public QObject {
    Q_OBJECT
  public:
    // Makes the window's view with its tabs; null when it cannot be made.
    using ViewFactory = std::function<SettingsView*(SettingsModel&)>;

    // The view model outlives the window.
    SettingsWindow(SettingsModel& viewModel, ViewFactory factory, QObject* parent = nullptr);
    ~SettingsWindow() override;

    SettingsModel& viewModel() const noexcept { return viewModel_; }

    // Shows, raises and activates the window, making it first. Null when it cannot be made.
    SettingsView* open();
    // The window when it has been made.
    SettingsView* window() const;

  signals:
    // The Account tab's "Sign In" was pressed.
    void signInRequested();

  private:
    SettingsModel& viewModel_;
    ViewFactory factory_;
    QPointer<SettingsView> window_;
};

} // namespace brivane::app
