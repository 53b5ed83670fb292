#pragma once

#include <QTimer>
#include <QWidget>

namespace brivane::ui {

// A small circular progress indicator of unknown duration: an arc that turns while it is shown.
class BusyIndicator final : public QWidget {
    Q_OBJECT
  public:
    explicit BusyIndicator(int diameter, QWidget* parent = nullptr);

    bool isSpinning() const noexcept { return timer_.isActive(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    static constexpr int kSteps = 12;

    QTimer timer_;
    int step_ = 0;
};

} // namespace brivane::ui
