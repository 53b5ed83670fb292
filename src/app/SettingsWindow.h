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
    using ViewFactory = std::function<SettingsView*(SettingsModel&)>;

    static SettingsWindow& shared();

    // The program's settings view model; until it is set, no settings window can be made.
    void setViewModel(SettingsModel* viewModel);
    SettingsModel* viewModel() const;
    // How the window is made (the real tabs by default; tests hand in their own models).
    void setViewFactory(ViewFactory factory);

    // Shows, raises and activates the window, making it first. Null when there is no view model.
    SettingsView* open();
    // The window when it has been made.
    SettingsView* window() const;

  signals:
    // The Account tab's "Sign In" was pressed.
    void signInRequested();

  private:
    QPointer<SettingsModel> viewModel_;
    ViewFactory factory_;
    QPointer<SettingsView> window_;
};

} // namespace brivane::app
