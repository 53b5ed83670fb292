#pragma once

#include <QKeySequence>
#include <QString>

#include <optional>

namespace brivane::platform {

// Named global shortcuts in the user defaults, one key per name ("KeyboardShortcuts_<name>"),
// stored as portable text ("Meta+2"). A name without a stored shortcut has none; an empty text
// records that the user cleared it, so that no default takes its place.
class ShortcutStore {
  public:
    static QString keyFor(const QString& name);

    static std::optional<QKeySequence> read(const QString& name);
    // True when the user cleared the name's shortcut.
    static bool cleared(const QString& name);
    // An empty sequence records a cleared shortcut. False when the settings file could not be written.
    static bool write(const QString& name, const QKeySequence& sequence);
    // Forgets the entry, cleared or not.
    static bool remove(const QString& name);
};

} // namespace brivane::platform
