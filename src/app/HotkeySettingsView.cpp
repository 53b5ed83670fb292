#include "app/HotkeySettingsView.h"

#include "app/HotkeySettingsViewModel.h"
#include "platform/KeyboardShortcuts.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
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

// The recorder names the logo key as the desktop does ("Super+2", not Qt's "Meta+2").
void showShortcut(QKeySequenceEdit* recorder, const QKeySequence& sequence) {
    {
        const QSignalBlocker blocker(recorder);
        recorder->setKeySequence(sequence);
    }
    if (auto* edit = recorder->findChild<QLineEdit*>()) {
        edit->setText(platform::KeyboardShortcuts::displayText(sequence));
    }
}

void showState(QLabel* label, const HotkeySettingsViewModel& viewModel) {
    // A style sheet taken away leaves its colour behind; the calm state names the palette's own.
    label->setStyleSheet(viewModel.shortcutProblem()
                             ? QStringLiteral("QLabel { color: #d70015; }")
                             : QStringLiteral("QLabel { color: palette(window-text); }"));
    showMessage(label, viewModel.shortcutMessage());
}

} // namespace

HotkeySettingsView::HotkeySettingsView(HotkeySettingsViewModel* viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    viewModel_->setParent(this);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(15);
    // The rows form one block, as wide as its widest row, centred in the tab's frame.
    outer->addStretch(1);
    auto* rows = new QWidget(this);
    rows->setObjectName(QStringLiteral("generalRows"));
    rows->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto* inner = new QVBoxLayout(rows);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(15);

    auto* hotkeyRow = new QHBoxLayout();
    hotkeyRow->addWidget(new QLabel(tr("Custom Hotkey:"), this));
    recorder_ = new QKeySequenceEdit(this);
    recorder_->setObjectName(QStringLiteral("captureScreenRecorder"));
    showShortcut(recorder_, viewModel_->captureShortcut());
    hotkeyRow->addWidget(recorder_);
    hotkeyRow->addStretch(1);
    inner->addLayout(hotkeyRow);
    shortcutMessage_ = makeMessageLabel(this);
    inner->addWidget(shortcutMessage_);
    showState(shortcutMessage_, *viewModel_);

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
    outer->addWidget(rows, 0, Qt::AlignHCenter);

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
            [this](const QKeySequence& sequence) { showShortcut(recorder_, sequence); });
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
    // The recorder goes with the child widgets after this part of the view is gone, and loses the
    // focus (editingFinished) on its way out.
    recorder_->removeEventFilter(this);
    disconnect(recorder_, nullptr, this, nullptr);
}

void HotkeySettingsView::recordFromEditor() {
    const QKeySequence first(recorder_->keySequence()[0]);
    viewModel_->recordShortcut(first);
    // Show what is in force (the new one, or the old one after a refusal); setting it also ends
    // the editor's recording, so a further key starts a new shortcut.
    showShortcut(recorder_, viewModel_->captureShortcut());
    recorder_->clearFocus();
}

bool HotkeySettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == recorder_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool modifierOnly = key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
                                  key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
                                  key == Qt::Key_AltGr;
        if (!modifierOnly) {
            keyRecorded_ = true;
        }
    }
    if (watched == recorder_ && event->type() == QEvent::KeyRelease && keyRecorded_) {
        // The keys in force recorded again try the grab again.
        if (!recorder_->keySequence().isEmpty()) {
            keyRecorded_ = false;
            recordFromEditor();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brivane::app
