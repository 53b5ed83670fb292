/*
 * Builds the login form and keeps it in step with a LoginViewModel. Edits, Return and the button
 * go to the view model; its change signals come back and update the fields, the button, the
 * spinner and the error line. The view takes ownership of the view model and closes the given
 * window once signedIn arrives. A translucent backing panel fills the whole view and is kept
 * behind every other child.
 */
#include "account/LoginView.h"

#include "account/LoginViewModel.h"
#include "ui/BusyIndicator.h"
#include "ui/ColorScheme.h"
#include "ui/FadingHoverStyle.h"
#include "ui/ShadowedAppIcon.h"
#include "ui/SymbolIcons.h"
#include "ui/TranslucentPanel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace brivane::account {

namespace {

constexpr int kFieldHeight = 52;

// Both form fields share this look: a fixed 52-pixel height, no native frame, and a stylesheet
// outline.
QLineEdit* makeField(const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFixedHeight(kFieldHeight);
    field->setFrame(false);
    // A thin rounded outline in a faint shade of the text colour instead of the field's own bezel.
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(mid); border-radius: 8px;"
                                        " padding: 0 8px; background: transparent; }"));
    return field;
}

} // namespace

LoginView::LoginView(QWidget* window, LoginViewModel* viewModel, QWidget* parent)
    : QWidget(parent), window_(window), viewModel_(viewModel) {
    // Reparented so the view model is deleted together with the view.
    viewModel_->setParent(this);
    // Created first and placed under the others again on each resize, so it stays behind the form.
    backing_ = new ui::TranslucentPanel(true, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 0);
    column->addStretch(1);

    auto* icon = new ui::ShadowedAppIcon(this);
    auto* header = new QHBoxLayout();
    header->addStretch(1);
    header->addWidget(icon);
    header->addStretch(1);
    column->addLayout(header);
    column->addSpacing(45);

    auto* form = new QVBoxLayout();
    form->setSpacing(12);
    emailField_ = makeField(tr("Email"), this);
    passwordField_ = makeField(tr("Password"), this);
    passwordField_->setEchoMode(QLineEdit::Password);
    form->addWidget(emailField_);
    form->addWidget(passwordField_);

    // The button carries its own icon and text (the hover style watches the button, not child
    // widgets); while loading, the busy indicator lies over it in the same place.
    signInButton_ = new QPushButton(this);
    signInButton_->setIconSize(QSize(22, 22));
    QFont medium = signInButton_->font();
    medium.setWeight(QFont::Medium);
    signInButton_->setFont(medium);
    signInButton_->setMinimumHeight(43);
    ui::FadingHoverStyle::apply(signInButton_, ui::colorSchemeOf(palette()));
    progress_ = new ui::BusyIndicator(20, this);
    // Button and spinner share grid cell (0, 0), so the spinner is centred over the button rather
    // than beside it.
    auto* buttonCell = new QGridLayout();
    buttonCell->addWidget(signInButton_, 0, 0);
    buttonCell->addWidget(progress_, 0, 0, Qt::AlignCenter);
    form->addLayout(buttonCell);

    errorLabel_ = new QLabel(this);
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    form->addWidget(errorLabel_);
    column->addLayout(form);
    column->addStretch(1);

    // Ctrl+Return (and Enter on the keypad) presses the button, which refuses an invalid form.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        // Works anywhere in the window, not only while a particular field has focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, viewModel_, &LoginViewModel::pressSignIn);
    }

    // textEdited fires only on user edits, not on setText, so text the view model pushes back does
    // not come round again.
    connect(emailField_, &QLineEdit::textEdited, viewModel_, &LoginViewModel::setEmail);
    connect(passwordField_, &QLineEdit::textEdited, viewModel_, &LoginViewModel::setPassword);
    // Return in the e-mail field moves on to the password field; nothing is sent.
    connect(emailField_, &QLineEdit::returnPressed, passwordField_,
            [this] { passwordField_->setFocus(Qt::OtherFocusReason); });
    // Return in the password field sends even an invalid form; only the button path checks
    // validity.
    connect(passwordField_, &QLineEdit::returnPressed, viewModel_, &LoginViewModel::submitPassword);
    connect(signInButton_, &QPushButton::clicked, viewModel_, &LoginViewModel::pressSignIn);

    connect(viewModel_, &LoginViewModel::emailChanged, this, [this](const QString& text) {
        // Setting the same text again would move the cursor to the end, so equal text is skipped.
        if (emailField_->text() != text) {
            emailField_->setText(text);
        }
    });
    connect(viewModel_, &LoginViewModel::passwordChanged, this, [this](const QString& text) {
        if (passwordField_->text() != text) {
            passwordField_->setText(text);
        }
    });
    connect(viewModel_, &LoginViewModel::isLoadingChanged, this, &LoginView::applyLoading);
    connect(viewModel_, &LoginViewModel::isValidChanged, this, &LoginView::applyValidity);
    connect(viewModel_, &LoginViewModel::errorChanged, this, &LoginView::applyError);
    connect(viewModel_, &LoginViewModel::signedIn, this, [this] {
        // A null window means there is nothing to close; the view stays as it is.
        if (window_ != nullptr) {
            window_->close();
        }
    });

    // Fills the fields once from the view model's current state; setText does not emit textEdited,
    // so nothing is sent back.
    emailField_->setText(viewModel_->email());
    passwordField_->setText(viewModel_->password());
    // applyLoading also calls applyValidity, so this sets the button's enabled state too.
    applyLoading();
    applyError();
}

void LoginView::applyLoading() {
    const bool loading = viewModel_->isLoading();
    emailField_->setEnabled(!loading);
    passwordField_->setEnabled(!loading);
    if (loading) {
        // While loading, the icon and text are cleared so only the spinner shows on the button.
        signInButton_->setIcon(QIcon());
        signInButton_->setText(QString());
    } else {
        signInButton_->setIcon(
            ui::symbolIcon(QStringLiteral("checkmark.seal"), palette().color(QPalette::ButtonText)));
        signInButton_->setText(tr("Sign In"));
    }
    progress_->setVisible(loading);
    // Keeps the spinner above the button in their shared cell.
    progress_->raise();
    applyValidity();
}

void LoginView::applyValidity() {
    // The button is enabled only when the form is both idle and valid.
    signInButton_->setEnabled(!viewModel_->isLoading() && viewModel_->isValid());
}

void LoginView::applyError() {
    const auto& error = viewModel_->error();
    errorLabel_->setText(error.value_or(QString()));
    // Without an error the label is hidden, not merely left empty.
    errorLabel_->setVisible(error.has_value());
}

void LoginView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every time the form comes on screen the e-mail field has the focus.
    emailField_->setFocus(Qt::OtherFocusReason);
}

void LoginView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The backing panel follows the view's size and is pushed back under any child raised
    // meanwhile.
    backing_->setGeometry(rect());
    backing_->lower();
}

} // namespace brivane::account
