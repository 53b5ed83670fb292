#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace brivane::app {

class HotkeySettingsViewModel;
class ShortcutRecorder;

// The General tab: the capture shortcut recorder with its status line, "Open on startup", the
// feedback text and "Open logs". The state lives in HotkeySettingsViewModel. The rows form one
// block centred in the tab's frame that grows with its messages' lines.
class HotkeySettingsView final : public QWidget {
    Q_OBJECT
  public:
    // The view takes the model over.
    explicit HotkeySettingsView(HotkeySettingsViewModel* viewModel, QWidget* parent = nullptr);
    ~HotkeySettingsView() override;

    HotkeySettingsViewModel& viewModel() const noexcept { return *viewModel_; }
    ShortcutRecorder* shortcutRecorder() const noexcept { return recorder_; }
    QLabel* shortcutMessageLabel() const noexcept { return shortcutMessage_; }
    QCheckBox* openOnStartupToggle() const noexcept { return startupToggle_; }
    QLabel* startupMessageLabel() const noexcept { return startupMessage_; }
    QLabel* feedbackLabel() const noexcept { return feedback_; }
    QPushButton* openLogsButton() const noexcept { return openLogs_; }

  private:
    HotkeySettingsViewModel* viewModel_;
    ShortcutRecorder* recorder_ = nullptr;
    QLabel* shortcutMessage_ = nullptr;
    QCheckBox* startupToggle_ = nullptr;
    QLabel* startupMessage_ = nullptr;
    QLabel* feedback_ = nullptr;
    QPushButton* openLogs_ = nullptr;
};

} // namespace brivane::app
