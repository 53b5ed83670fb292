#pragma once

#include <QRgb>

namespace brivane::ui {

// A premultiplied pixel times factor/255, all four channels at once.
inline QRgb scaledPixel(QRgb pixel, quint32 factor) {
    quint32 redBlue = (pixel & 0xff00ffU) * factor;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ffU) + 0x800080U) >> 8) & 0xff00ffU;
    quint32 alphaGreen = ((pixel >> 8) & 0xff00ffU) * factor;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ffU) + 0x800080U) & 0xff00ff00U;
    return alphaGreen | redBlue;
}

// A premultiplied pixel drawn over another (source over).
inline QRgb pixelOver(QRgb top, QRgb below) {
    const quint32 alpha = qAlpha(top);
    if (alpha == 255) {
        return top;
    }
    return top + scaledPixel(below, 255 - alpha);
}

} // namespace brivane::ui
