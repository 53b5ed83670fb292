#include "app/HotkeySettingsView.h"

#include "app/HotkeySettingsViewModel.h"
#include "app/ShortcutRecorder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace brivane::app {

namespace {

// A status line right under the row it speaks of.
constexpr int kStatusSpacing = 4;

QLabel* makeMessageLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: #d70015; }"));
    label->setVisible(false);
    return label;
}

void showMessage(QLabel* label, const QString& message) {
    label->setText(message);
    label->setVisible(!message.isEmpty());
}

void showState(QLabel* label, const HotkeySettingsViewModel& viewModel) {
    // A style sheet taken away leaves its colour behind; the calm state names the palette's own.
    label->setStyleSheet(viewModel.shortcutProblem()
                             ? QStringLiteral("QLabel { color: #d70015; }")
                             : QStringLiteral("QLabel { color: palette(window-text); }"));
    showMessage(label, viewModel.shortcutMessage());
}

// A row and its status line, kept close together.
QVBoxLayout* withStatusLine(QLayout* row, QLabel* status) {
    auto* group = new QVBoxLayout();
    group->setSpacing(kStatusSpacing);
    group->addLayout(row);
    group->addWidget(status);
    return group;
}

} // namespace

HotkeySettingsView::HotkeySettingsView(HotkeySettingsViewModel* viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    viewModel_->setParent(this);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(15);
    outer->addStretch(1);
    // The rows form one block, as wide as its widest row and centred in the tab's frame. It sits
    // between two stretches of a row of its own: that row measures the block's height at the width
    // it really gets, so a status line that wraps makes the block taller instead of being cut.
    auto* rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("generalRows"));
    rows->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* inner = new QVBoxLayout(rows);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(15);

    auto* hotkeyRow = new QHBoxLayout();
    hotkeyRow->addWidget(new QLabel(tr("Custom Hotkey:"), rows));
    recorder_ = new ShortcutRecorder(&viewModel_->recorder(), rows);
    recorder_->setObjectName(QStringLiteral("captureScreenRecorder"));
    hotkeyRow->addWidget(recorder_);
    hotkeyRow->addStretch(1);
    shortcutMessage_ = makeMessageLabel(rows);
    inner->addLayout(withStatusLine(hotkeyRow, shortcutMessage_));
    showState(shortcutMessage_, *viewModel_);

    auto* startupRow = new QHBoxLayout();
    auto* startupLabel = new QLabel(tr("Startup:"), rows);
    startupLabel->setContentsMargins(0, 0, 55, 0);
    startupRow->addWidget(startupLabel);
    startupToggle_ = new QCheckBox(tr("Open on startup"), rows);
    startupToggle_->setChecked(viewModel_->openOnStartup());
    startupRow->addWidget(startupToggle_);
    startupRow->addStretch(1);
    startupMessage_ = makeMessageLabel(rows);
    inner->addLayout(withStatusLine(startupRow, startupMessage_));

    feedback_ = new QLabel(HotkeySettingsViewModel::feedbackText(), rows);
    feedback_->setAlignment(Qt::AlignCenter);
    feedback_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(feedback_);

    auto* block = new QHBoxLayout();
    block->addStretch(1);
    block->addWidget(rows);
    block->addStretch(1);
    outer->addLayout(block);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch(1);
    openLogs_ = new QPushButton(tr("Open logs"), this);
    buttonRow->addWidget(openLogs_);
    buttonRow->addStretch(1);
    outer->addLayout(buttonRow);
    outer->addStretch(1);

    connect(viewModel_, &HotkeySettingsViewModel::shortcutMessageChanged, this,
            [this](const QString&) { showState(shortcutMessage_, *viewModel_); });
    connect(startupToggle_, &QCheckBox::toggled, viewModel_, &HotkeySettingsViewModel::setOpenOnStartup);
    connect(viewModel_, &HotkeySettingsViewModel::openOnStartupChanged, this, [this](bool enabled) {
        const QSignalBlocker blocker(startupToggle_);
        startupToggle_->setChecked(enabled);
    });
    connect(viewModel_, &HotkeySettingsViewModel::startupMessageChanged, this,
            [this](const QString& message) { showMessage(startupMessage_, message); });
    connect(openLogs_, &QPushButton::clicked, viewModel_, &HotkeySettingsViewModel::openLogs);
}

HotkeySettingsView::~HotkeySettingsView() {
    // A recording still under way ends here (the capture's grab comes back), before the child
    // widgets go: losing the focus on their way out must not reach this part of the view.
    viewModel_->recorder().cancel();
    disconnect(viewModel_, nullptr, this, nullptr);
}

} // namespace brivane::app
