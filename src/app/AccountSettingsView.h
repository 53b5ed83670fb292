#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace brivane::app {

class AccountSettingsViewModel;

// The Account tab: "Loading...", or the account line with "Sign In" or "Sign Out". It reloads each
// time it comes on screen and after every sign-in or sign-out.
class AccountSettingsView final : public QWidget {
    Q_OBJECT
  public:
    // The view takes the model over.
    explicit AccountSettingsView(AccountSettingsViewModel* viewModel, QWidget* parent = nullptr);

    AccountSettingsViewModel& viewModel() const noexcept { return *viewModel_; }
    QLabel* loadingLabel() const noexcept { return loading_; }
    QLabel* accountLabel() const noexcept { return account_; }
    QPushButton* button() const noexcept { return button_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void apply();

    AccountSettingsViewModel* viewModel_;
    QLabel* loading_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* account_ = nullptr;
    QPushButton* button_ = nullptr;
};

} // namespace brivane::app
