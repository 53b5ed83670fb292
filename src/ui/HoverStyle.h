#pragma once

#include "ui/ColorScheme.h"

#include <QAbstractButton>
#include <QColor>
#include <QObject>
#include <QPointer>

class QVariantAnimation;

namespace brivane::ui {

// Common part of the hover styles: makes a button plain (no bezel, border or pressed chrome)
// and paints a soft grey rounded background behind its label while the pointer is over it.
// It is an event filter owned by the button it styles, so one line styles any button.
class HoverStyle : public QObject {
    Q_OBJECT
  public:
    // Alpha factors applied on top of the shared hover colour's own 0.6.
    static constexpr double kDarkOpacity = 0.9;
    static constexpr double kLightOpacity = 0.4;
    static constexpr double kCornerRadius = 8.0;

    ~HoverStyle() override;

    // The fully shown hover grey for an appearance: alpha 0.54 dark, 0.24 light.
    static QColor hoverBackground(ColorScheme scheme);

    QAbstractButton* button() const { return button_.data(); }
    bool isHovering() const noexcept { return isHovering_; }
    ColorScheme colorScheme() const noexcept { return colorScheme_; }
    void setColorScheme(ColorScheme scheme);

    // The background drawn now (transparent when none), and the corner radius of its clip.
    QColor backgroundColor() const;
    virtual double cornerRadius() const = 0;
    // How far the background is shown, 0...1 (between the two while a fade runs).
    double backgroundProgress() const noexcept { return progress_; }

  signals:
    void hoveringChanged(bool hovering);

  protected:
    // animatedMs: length of the fade; 0 switches at once.
    HoverStyle(QAbstractButton* button, ColorScheme scheme, int animatedMs);
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setHovering(bool hovering);
    void paintBackground();

    QPointer<QAbstractButton> button_;
    // The same object, kept as a plain QObject for comparisons during its destruction.
    const QObject* target_;
    ColorScheme colorScheme_;
    bool isHovering_ = false;
    double progress_ = 0.0;
    QVariantAnimation* fade_ = nullptr;
};

} // namespace brivane::ui
