#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brivane::ui {
class BusyIndicator;
class TranslucentPanel;
} // namespace brivane::ui

namespace brivane::account {

class LoginViewModel;

// The login window's content: e-mail, password, the sign-in button and the error line. The form's
// state and the attempt live in LoginViewModel; the view mirrors it and forwards the keys.
class LoginView final : public QWidget {
    Q_OBJECT
  public:
    // `window` is closed after a successful sign-in; the view takes `viewModel` over.
    LoginView(QWidget* window, LoginViewModel* viewModel, QWidget* parent = nullptr);

    LoginViewModel& viewModel() const noexcept { return *viewModel_; }
    QLineEdit* emailField() const noexcept { return emailField_; }
    QLineEdit* passwordField() const noexcept { return passwordField_; }
    QPushButton* signInButton() const noexcept { return signInButton_; }
    ui::BusyIndicator* progressIndicator() const noexcept { return progress_; }
    QLabel* errorLabel() const noexcept { return errorLabel_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void applyLoading();
    void applyValidity();
    void applyError();

    QWidget* window_;
    LoginViewModel* viewModel_;
    ui::TranslucentPanel* backing_ = nullptr;
    QLineEdit* emailField_ = nullptr;
    QLineEdit* passwordField_ = nullptr;
    QPushButton* signInButton_ = nullptr;
    ui::BusyIndicator* progress_ = nullptr;
    QLabel* errorLabel_ = nullptr;
};

} // namespace brivane::account
