#pragma once

#include <QWidget>

namespace brivane::ui {

// The translucent back layer of the program's panels: a rounded fill in the window colour,
// semi-transparent while the panel is active. Where a compositor makes the window translucent the
// desktop shows through it; without one it is opaque.
class TranslucentPanel : public QWidget {
    Q_OBJECT
  public:
    // When the panel shows its translucent look.
    enum class State { followsWindowActiveState, active, inactive };

    static constexpr double kCornerRadius = 12.0;

    // `emphasized` makes the fill a little denser.
    explicit TranslucentPanel(bool emphasized, QWidget* parent = nullptr);

    State state() const noexcept { return state_; }
    void setState(State state);
    bool isEmphasized() const noexcept { return emphasized_; }

    // Whether the panel shows its translucent look now.
    bool isEffectActive() const;
    // The fill painted now.
    QColor fillColor() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    State state_ = State::active;
    bool emphasized_;
};

} // namespace brivane::ui
