#pragma once

#include <QKeySequence>
#include <QString>

namespace brivane::app {

// The names under which the program keeps its global shortcuts in the user defaults.
inline const QString kCaptureShortcut = QStringLiteral("captureScreen");
// The capture shortcut until the user chooses another.
inline const QKeySequence kDefaultCaptureKeys{Qt::META | Qt::Key_2};
// Bound only while a capture window is open.
inline const QString kCaptureCancelShortcut = QStringLiteral("captureScreenCancel");

} // namespace brivane::app
