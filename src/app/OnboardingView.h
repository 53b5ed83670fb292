#pragma once

#include "platform/HotKeyStatus.h"

#include <QKeySequence>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QSettings;

namespace brivane::ui {
class TranslucentPanel;
} // namespace brivane::ui

namespace brivane::app {

// The onboarding window's content: the icon, the capture shortcut, four lines to try a capture on
// and the continue button, which records that onboarding was seen and reports continued().
class OnboardingView final : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kShowOnboardingKey = QStringLiteral("SettingsShowOnboarding");
    // "Hit Super+2 on your keyboard", with the capture shortcut as the desktop names it; without a
    // shortcut, where captures start instead.
    static QString shortcutText(const QKeySequence& shortcut);
    // The lines to draw a box around; shown as they are.
    static QStringList exampleLines();

    // `settings` holds "SettingsShowOnboarding"; the view only writes it.
    explicit OnboardingView(std::unique_ptr<QSettings> settings, QWidget* parent = nullptr);
    ~OnboardingView() override;

    // Shows the capture shortcut in force and, when its grab failed, why it does not work.
    void setHotKey(const QKeySequence& shortcut, platform::HotKeyStatus status);

    QPushButton* continueButton() const noexcept { return continueButton_; }
    QLabel* shortcutLabel() const noexcept { return shortcut_; }
    QLabel* hotKeyProblemLabel() const noexcept { return hotKeyProblem_; }
    QLabel* instructionLabel() const noexcept { return instruction_; }
    const QList<QLabel*>& exampleLabels() const noexcept { return exampleLabels_; }
    bool isLoading() const noexcept { return isLoading_; }

  signals:
    // The continue button was pressed (after "SettingsShowOnboarding" was written).
    void continued();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void continueAction();

    std::unique_ptr<QSettings> settings_;
    // Starts true as its window is made; nothing reads it.
    bool isLoading_ = true;
    ui::TranslucentPanel* backing_ = nullptr;
    QPushButton* continueButton_ = nullptr;
    QLabel* shortcut_ = nullptr;
    QLabel* hotKeyProblem_ = nullptr;
    QWidget* examples_ = nullptr;
    QLabel* instruction_ = nullptr;
    QList<QLabel*> exampleLabels_;
};

} // namespace brivane::app
