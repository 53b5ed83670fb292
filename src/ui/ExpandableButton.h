#pragma once

#include "ui/SpringMotion.h"

#include <QElapsedTimer>
#include <QWidget>

class QVariantAnimation;

namespace brivane::ui {

class InstantHoverStyle;
class ExpandableButtonLabel;

// An icon button whose text shows only while the pointer is over it (a 5-point margin
// around the button included); the button grows and shrinks with a slight spring bounce.
// A click on the icon, the text or the gaps between them emits clicked() once.
class ExpandableButton : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMargin = 5;
    static constexpr double kSpringResponse = 0.2;
    static constexpr double kSpringDamping = 0.7;

    ExpandableButton(const QString& text, const QString& systemImage, double width, double height,
                     QWidget* parent = nullptr);
    ~ExpandableButton() override;

    bool isHovering() const noexcept { return isHovering_; }
    // The clickable row and the hover style it carries.
    ExpandableButtonLabel* label() const noexcept { return label_; }
    InstantHoverStyle* modifier() const noexcept { return modifier_; }
    bool isAnimating() const;
    // Jumps to the end of a running size animation.
    void finishAnimation();

  signals:
    void clicked();
    void hoveringChanged(bool hovering);

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void setHovering(bool hovering);
    void step();
    double now() const;

    ExpandableButtonLabel* label_;
    InstantHoverStyle* modifier_;
    bool isHovering_ = false;
    SpringMotion spring_{kSpringResponse, kSpringDamping};
    QElapsedTimer clock_;
    QVariantAnimation* ticker_;
};

} // namespace brivane::ui
