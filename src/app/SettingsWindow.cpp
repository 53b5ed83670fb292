#include "app/SettingsWindow.h"

#include "app/AccountSettingsView.h"
#include "app/AccountSettingsViewModel.h"
#include "app/SettingsView.h"
#include "ui/WindowPlacement.h"

namespace brivane::app {

SettingsWindow::SettingsWindow(SettingsModel& viewModel, ViewFactory factory, QObject* parent)
    : QObject(parent), viewModel_(viewModel), factory_(std::move(factory)) {}

SettingsWindow::~SettingsWindow() {
    delete window_.data();
}

SettingsView* SettingsWindow::window() const {
    return window_.data();
}

SettingsView* SettingsWindow::open() {
    if (window_ == nullptr) {
        window_ = factory_ ? factory_(viewModel_) : nullptr;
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
