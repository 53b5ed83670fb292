#pragma once

#include <QWidget>

class QCheckBox;
class QKeySequenceEdit;
class QLabel;
class QPushButton;

namespace brivane::app {

class HotkeySettingsViewModel;

// The General tab: the capture shortcut recorder, "Open on startup", the feedback text and
// "Open logs". The state lives in HotkeySettingsViewModel.
class HotkeySettingsView final : public QWidget {
    Q_OBJECT
  public:
    // The view takes the model over.
    explicit HotkeySettingsView(HotkeySettingsViewModel* viewModel, QWidget* parent = nullptr);
    ~HotkeySettingsView() override;

    HotkeySettingsViewModel& viewModel() const noexcept { return *viewModel_; }
    QKeySequenceEdit* shortcutRecorder() const noexcept { return recorder_; }
    QLabel* shortcutMessageLabel() const noexcept { return shortcutMessage_; }
    QCheckBox* openOnStartupToggle() const noexcept { return startupToggle_; }
    QLabel* startupMessageLabel() const noexcept { return startupMessage_; }
    QLabel* feedbackLabel() const noexcept { return feedback_; }
    QPushButton* openLogsButton() const noexcept { return openLogs_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void recordFromEditor();

    HotkeySettingsViewModel* viewModel_;
    QKeySequenceEdit* recorder_ = nullptr;
    QLabel* shortcutMessage_ = nullptr;
    QCheckBox* startupToggle_ = nullptr;
    QLabel* startupMessage_ = nullptr;
    QLabel* feedback_ = nullptr;
    QPushButton* openLogs_ = nullptr;
    // A key (not only a modifier) went down in the recorder since the last recording.
    bool keyRecorded_ = false;
};

} // namespace brivane::app
