#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace brivane::ui {
class TranslucentPanel;
} // namespace brivane::ui

namespace brivane::app {

class Permission;

// The permission window's content: the heading, the permission's explanation and one button that
// asks for access and, once it is granted, reports continued().
class PermissionView final : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kHeading = QStringLiteral("Enable Screen Recording Permissions");

    explicit PermissionView(Permission& permission, QWidget* parent = nullptr);

    QPushButton* allowButton() const noexcept { return allowButton_; }
    bool isLoading() const noexcept { return isLoading_; }

  signals:
    // Access was granted after the button: start-up may go on.
    void continued();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    Permission& permission_;
    // Starts true as its window is made; nothing reads it.
    bool isLoading_ = true;
    ui::TranslucentPanel* backing_ = nullptr;
    QPushButton* allowButton_ = nullptr;
};

} // namespace brivane::app
