#include "app/SettingsWindow.h"

#include "app/AccountSettingsView.h"
#include "app/AccountSettingsViewModel.h"
#include "app/HotkeySettingsViewModel.h"
#include "app/SettingsModel.h"
#include "app/SettingsView.h"
#include "ui/WindowPlacement.h"

namespace brivane::app {

SettingsWindow& SettingsWindow::shared() {
    static auto* instance = new SettingsWindow(); // lives for the whole run
    return *instance;
}

void SettingsWindow::setViewModel(SettingsModel* viewModel) {
    viewModel_ = viewModel;
}

SettingsModel* SettingsWindow::viewModel() const {
    return viewModel_.data();
}

SettingsView* SettingsWindow::window() const {
    return window_.data();
}

void SettingsWindow::setViewFactory(ViewFactory factory) {
    factory_ = std::move(factory);
}

SettingsView* SettingsWindow::open() {
    if (window_ == nullptr) {
        if (viewModel_ == nullptr) {
            return nullptr;
        }
        window_ = factory_ ? factory_(*viewModel_)
                           : new SettingsView(*viewModel_, new HotkeySettingsViewModel(),
                                              new AccountSettingsViewModel());
        if (window_ == nullptr) {
            return nullptr;
        }
        if (AccountSettingsView* account = window_->accountTab()) {
            connect(&account->viewModel(), &AccountSettingsViewModel::signInRequested, this,
                    &SettingsWindow::signInRequested);
        }
        window_->setWindowFlag(Qt::Window);
        // Kept when closed, so it comes back on the tab the user left.
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        // First shown in the middle of the screen; later it comes back where the user left it.
        ui::WindowPlacement::center(*window_);
    }
    ui::WindowPlacement::bringForward(*window_);
    return window_;
}

} // namespace brivane::app
