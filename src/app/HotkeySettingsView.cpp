#include "app/HotkeySettingsView.h"

#include "app/HotkeySettingsViewModel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace brivane::app {

namespace {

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

} // namespace

HotkeySettingsView::HotkeySettingsView(HotkeySettingsViewModel* viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    viewModel_->setParent(this);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(15);
    auto* inner = new QVBoxLayout();
    inner->setSpacing(15);

    auto* hotkeyRow = new QHBoxLayout();
    hotkeyRow->addWidget(new QLabel(tr("Custom Hotkey:"), this));
    recorder_ = new QKeySequenceEdit(viewModel_->captureShortcut(), this);
    recorder_->setObjectName(QStringLiteral("captureScreenRecorder"));
    hotkeyRow->addWidget(recorder_);
    hotkeyRow->addStretch(1);
    inner->addLayout(hotkeyRow);
    shortcutMessage_ = makeMessageLabel(this);
    inner->addWidget(shortcutMessage_);

    auto* startupRow = new QHBoxLayout();
    auto* startupLabel = new QLabel(tr("Startup:"), this);
    startupLabel->setContentsMargins(0, 0, 55, 0);
    startupRow->addWidget(startupLabel);
    startupToggle_ = new QCheckBox(tr("Open on startup"), this);
    startupToggle_->setChecked(viewModel_->openOnStartup());
    startupRow->addWidget(startupToggle_);
    startupRow->addStretch(1);
    inner->addLayout(startupRow);
    startupMessage_ = makeMessageLabel(this);
    inner->addWidget(startupMessage_);

    feedback_ = new QLabel(HotkeySettingsViewModel::feedbackText(), this);
    feedback_->setAlignment(Qt::AlignCenter);
    feedback_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(feedback_);
    outer->addLayout(inner);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->addStretch(1);
    openLogs_ = new QPushButton(tr("Open logs"), this);
    buttonRow->addWidget(openLogs_);
    buttonRow->addStretch(1);
    outer->addLayout(buttonRow);
    outer->addStretch(1);

    // One key combination is a shortcut: recording ends as its key is released (see eventFilter),
    // or when the editor finishes by itself.
    recorder_->installEventFilter(this);
    connect(recorder_, &QKeySequenceEdit::editingFinished, this, [this] {
        if (!recorder_->keySequence().isEmpty() &&
            recorder_->keySequence() != viewModel_->captureShortcut()) {
            recordFromEditor();
        }
    });
    connect(viewModel_, &HotkeySettingsViewModel::captureShortcutChanged, this,
            [this](const QKeySequence& sequence) {
                if (recorder_->keySequence() != sequence) {
                    const QSignalBlocker blocker(recorder_);
                    recorder_->setKeySequence(sequence);
                }
            });
    connect(viewModel_, &HotkeySettingsViewModel::shortcutMessageChanged, this,
            [this](const QString& message) { showMessage(shortcutMessage_, message); });
    connect(startupToggle_, &QCheckBox::toggled, viewModel_, &HotkeySettingsViewModel::setOpenOnStartup);
    connect(viewModel_, &HotkeySettingsViewModel::openOnStartupChanged, this, [this](bool enabled) {
        const QSignalBlocker blocker(startupToggle_);
        startupToggle_->setChecked(enabled);
    });
    connect(viewModel_, &HotkeySettingsViewModel::startupMessageChanged, this,
            [this](const QString& message) { showMessage(startupMessage_, message); });
    connect(openLogs_, &QPushButton::clicked, viewModel_, &HotkeySettingsViewModel::openLogs);
}

void HotkeySettingsView::recordFromEditor() {
    const QKeySequence first(recorder_->keySequence()[0]);
    viewModel_->recordShortcut(first);
    // Show what is in force (the new one, or the old one after a refusal); setting it also ends
    // the editor's recording, so a further key starts a new shortcut.
    const QSignalBlocker blocker(recorder_);
    recorder_->setKeySequence(viewModel_->captureShortcut());
    recorder_->clearFocus();
}

bool HotkeySettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == recorder_ && event->type() == QEvent::KeyRelease) {
        const QKeySequence recorded = recorder_->keySequence();
        if (!recorded.isEmpty() && recorded != viewModel_->captureShortcut()) {
            recordFromEditor();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brivane::app
