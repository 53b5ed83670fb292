#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QSettings;

namespace brivane::ui {
class TranslucentPanel;
} // namespace brivane::ui

namespace brivane::app {

// The onboarding window's content: the icon, the capture shortcut, four lines to try a capture on
// and the continue button, which records that onboarding was seen and runs onContinue.
class OnboardingView final : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kShowOnboardingKey = QStringLiteral("SettingsShowOnboarding");
    static inline const QString kShortcutText = QStringLiteral("Hit \u23182 on your keyboard");
    // The lines to draw a box around; shown as they are.
    static QStringList exampleLines();

    // `settings` holds "SettingsShowOnboarding"; the view only writes it.
    OnboardingView(std::unique_ptr<QSettings> settings, std::function<void()> onContinue,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    QPushButton* continueButton() const noexcept { return continueButton_; }
    bool isLoading() const noexcept { return isLoading_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void continueAction();

    std::unique_ptr<QSettings> settings_;
    std::function<void()> onContinue_;
    // Starts true as its window is made; nothing reads it.
    bool isLoading_ = true;
    ui::TranslucentPanel* backing_ = nullptr;
    QPushButton* continueButton_ = nullptr;
};

} // namespace brivane::app
