/*
 * Offers a picture on the clipboard through Qt's own image formats plus image/png. The PNG is
 * encoded on the first request for it and kept for later ones.
 */
#include "capture/PictureMimeData.h"

#include "capture/ImageEncoder.h"

namespace brivane::capture {

namespace {

const QString kPng = QStringLiteral("image/png");

} // namespace

PictureMimeData::PictureMimeData(const QImage& picture) : picture_(picture) {
    setImageData(picture);
}

QStringList PictureMimeData::formats() const {
    QStringList all = QMimeData::formats();
    if (!all.contains(kPng)) {
        // Put first so that PNG is the first format listed.
        all.prepend(kPng);
    }
    return all;
}

bool PictureMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == kPng || QMimeData::hasFormat(mimeType);
}

QVariant PictureMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != kPng) {
        return QMimeData::retrieveData(mimeType, type);
    }
    // An empty encoding is not kept, so the next request encodes again.
    if (png_.isEmpty()) {
        png_ = ImageEncoder::pngData(picture_);
    }
    return png_;
}

} // namespace brivane::capture
