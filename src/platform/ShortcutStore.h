#pragma once

#include <QKeySequence>
#include <QString>

#include <optional>

namespace brivane::platform {

// Named global shortcuts in the user defaults, one key per name ("KeyboardShortcuts_<name>"),
// stored as portable text ("Meta+2"). A name without a stored shortcut has none.
class ShortcutStore {
  public:
    static QString keyFor(const QString& name);

    static std::optional<QKeySequence> read(const QString& name);
    // An empty sequence removes the entry. False when the settings file could not be written.
    static bool write(const QString& name, const QKeySequence& sequence);
    static bool remove(const QString& name);
};

} // namespace brivane::platform
