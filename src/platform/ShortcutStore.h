#pragma once

#include <QKeySequence>
#include <QString>

#include <optional>
#include <utility>

namespace brivane::platform {

// Named global shortcuts in the user defaults, one key per name ("KeyboardShortcuts_<name>"),
// stored as portable text ("Meta+2"). A name without a stored shortcut has none; an empty text
// records that the user cleared it, so that no default takes its place.
class ShortcutStore {
  public:
    // What the user defaults hold for a name.
    enum class Entry {
        none,     // nothing: a default may take its place
        cleared,  // the user took the shortcut away
        shortcut, // a shortcut that reads back
        damaged,  // something else (a value of another type, text that names no key)
    };

    static QString keyFor(const QString& name);

    static Entry entry(const QString& name);
    static std::optional<QKeySequence> read(const QString& name);
    // True when the user cleared the name's shortcut.
    static bool cleared(const QString& name);
    // The name's entry as the file spells it (printable, cut short), for a message about damage.
    static QString storedText(const QString& name);
    // An empty sequence records a cleared shortcut. False when the settings file could not be written.
    static bool write(const QString& name, const QKeySequence& sequence);
    // Forgets the entry, cleared or not.
    static bool remove(const QString& name);

  private:
    // The entry, and the shortcut when it is one.
    static std::pair<Entry, QKeySequence> find(const QString& name);
};

} // namespace brivane::platform
