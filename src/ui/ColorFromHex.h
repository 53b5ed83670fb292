#pragma once

#include <QColor>
#include <QString>

namespace brivane::ui {

// Makes an sRGB colour of a hexadecimal text ("#BC82F3", "80FF0000", "fff", "0x1234").
//
// Non-alphanumeric characters are trimmed from both ends, the value is read from the start as
// far as hexadecimal digits go (an optional "0x" first), and the number of user-perceived
// characters picks the channels: 8 = ARGB, 6 = RGB, 3 = one digit per channel. Any other
// length gives the almost transparent (1, 1, 0, 1)/255; there is no failure.
QColor colorFromHex(const QString& hex);

// The steps of colorFromHex(), exposed for tests.
QString trimNonAlphanumerics(const QString& text);
quint64 scanHexPrefix(const QString& text);
int userPerceivedLength(const QString& text);

} // namespace brivane::ui
