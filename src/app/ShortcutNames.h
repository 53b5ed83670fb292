#pragma once

#include <QString>

namespace brivane::app {

// The names under which the program keeps its global shortcuts in the user defaults.
inline const QString kCaptureShortcut = QStringLiteral("captureScreen");
// Bound only while a capture window is open.
inline const QString kCaptureCancelShortcut = QStringLiteral("captureScreenCancel");

} // namespace brivane::app
