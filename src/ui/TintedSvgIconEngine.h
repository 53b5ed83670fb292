#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>

namespace brivane::ui {

// Draws an SVG at any requested size, recoloured to one tint (its shapes keep their alpha).
// An invalid tint keeps the SVG's own colours.
class TintedSvgIconEngine : public QIconEngine {
  public:
    TintedSvgIconEngine(QString path, QColor tint);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;
    bool isNull() override;

  private:
    QImage render(const QSize& pixelSize, QIcon::Mode mode) const;

    QString path_;
    QColor tint_;
};

} // namespace brivane::ui
