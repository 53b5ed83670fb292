/*
 * Draws the Account tab from its view model: a centred "Loading..." label is swapped with a block
 * holding the account line and one button. Everything is refreshed by apply() whenever the model
 * emits changed. Button clicks go straight to the model, and each non-spontaneous show asks it to
 * reload.
 */
#include "app/AccountSettingsView.h"

#include "app/AccountSettingsViewModel.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace brivane::app {

AccountSettingsView::AccountSettingsView(AccountSettingsViewModel* viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    // Reparenting makes the view the model's Qt owner, so the model is deleted along with the
    // view.
    viewModel_->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(5);

    loading_ = new QLabel(tr("Loading..."), this);
    loading_->setAlignment(Qt::AlignCenter);
    column->addWidget(loading_);

    content_ = new QWidget(this);
    auto* inner = new QVBoxLayout(content_);
    inner->setContentsMargins(0, 0, 0, 0);
    account_ = new QLabel(content_);
    account_->setAlignment(Qt::AlignCenter);
    account_->setWordWrap(true);
    account_->setTextFormat(Qt::PlainText);
    QFont footnote = account_->font();
    // Footnote size is 85% of the default, e.g. 10 pt becomes 8.5 pt.
    footnote.setPointSizeF(footnote.pointSizeF() * 0.85);
    account_->setFont(footnote);
    account_->setForegroundRole(QPalette::PlaceholderText);
    inner->addWidget(account_);
    button_ = new QPushButton(content_);
    inner->addWidget(button_, 0, Qt::AlignHCenter);
    column->addWidget(content_);
    column->addStretch(1);

    connect(button_, &QPushButton::clicked, viewModel_, &AccountSettingsViewModel::pressButton);
    connect(viewModel_, &AccountSettingsViewModel::changed, this, &AccountSettingsView::apply);
    // Called once here so the labels match the model before any changed signal arrives.
    apply();
}

void AccountSettingsView::apply() {
    const bool loading = viewModel_->isLoading();
    loading_->setVisible(loading);
    content_->setVisible(!loading);
    account_->setText(viewModel_->accountText());
    button_->setText(viewModel_->buttonText());
}

void AccountSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Coming on screen, not a restore of the window from the task bar.
    if (!event->spontaneous()) {
        viewModel_->reload();
    }
}

} // namespace brivane::app
