#pragma once

#include <QByteArray>
#include <QImage>
#include <QMimeData>

namespace brivane::capture {

// The boxed picture on the clipboard. Its PNG, which records the screen's density, is encoded
// only when a program asks for it, never while the user waits for the answer window.
class PictureMimeData : public QMimeData {
    Q_OBJECT

  public:
    explicit PictureMimeData(const QImage& picture);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

  private:
    QImage picture_;
    mutable QByteArray png_;
};

} // namespace brivane::capture
