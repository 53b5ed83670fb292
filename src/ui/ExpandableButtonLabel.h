#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QSizeF>

namespace brivane::ui {

// The clickable row of an ExpandableButton: the icon, then the text while it is expanded.
// Its width follows the expansion (0 = icon only, 1 = icon and text); the text is cut off
// by the row's edge while it grows or shrinks.
class ExpandableButtonLabel : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int kSidePadding = 4;   // row padding left and right
    static constexpr int kIconLeading = 4;   // extra padding before the icon
    static constexpr int kIconVertical = 10; // padding above and below the icon
    static constexpr int kSpacing = 8;       // space between icon and text
    static constexpr int kTextPadding = 4;   // padding left and right of the text

    ExpandableButtonLabel(QString systemImage, QSizeF iconSize, QWidget* parent = nullptr);

    const QString& systemImage() const noexcept { return systemImage_; }
    QSizeF iconSize() const noexcept { return iconFrame_; }

    // Width of the row with the icon only, and with the text too.
    int collapsedWidth() const;
    int expandedWidth() const;
    // 0...1 and a little beyond while a spring overshoots.
    void setExpansion(double expansion);
    double expansion() const noexcept { return expansion_; }
    void setTextShown(bool shown);
    bool isTextShown() const noexcept { return textShown_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QString systemImage_;
    QSizeF iconFrame_;
    QIcon icon_;
    double expansion_ = 0.0;
    bool textShown_ = false;
};

} // namespace brivane::ui
