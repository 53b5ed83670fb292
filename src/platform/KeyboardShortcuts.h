#pragma once

#include "platform/HotKeyStatus.h"

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivane::platform {

class X11HotKeyGrabber;

// Named global shortcuts: stored per name in the user defaults, grabbed on the X server while the
// name has a shortcut and at least one key-up handler, and delivered as key-up on the main thread.
// Names have no default shortcut of their own.
class KeyboardShortcuts final : public QObject {
    Q_OBJECT
  public:
    // A shortcut as the desktop names it, the logo key as "Super" ("Super+2", "Super+Keypad 2").
    static QString displayText(const QKeySequence& sequence);
    // Modifiers as the desktop names them, each followed by "+" ("Super+Ctrl+").
    static QString modifiersText(Qt::KeyboardModifiers modifiers);

    explicit KeyboardShortcuts(QObject* parent = nullptr);
    ~KeyboardShortcuts() override;

    // Stores the shortcut (only its first key combination counts; an empty sequence resets) and
    // grabs it when the name has handlers. The status says whether the grab took. A settings file
    // that cannot be written is logged; the shortcut then stays in force for this run.
    HotKeyStatus setShortcut(const QString& name, const QKeySequence& sequence);
    std::optional<QKeySequence> getShortcut(const QString& name) const;
    // Stores `fallback` only when the name has no shortcut yet: a recorded one is never overwritten,
    // nor one the user cleared. A stored entry that cannot be read is logged and replaced.
    HotKeyStatus ensureShortcut(const QString& name, const QKeySequence& fallback);
    // True when ensureShortcut() found the stored entry damaged and put the fallback in its place,
    // until the name's shortcut is set, cleared or reset.
    bool replacedDamaged(const QString& name) const;
    // The user takes the shortcut away: released, and remembered as cleared across launches.
    void clearShortcut(const QString& name);
    bool isCleared(const QString& name) const;
    // Forgets the stored shortcut (cleared or not) and releases the grab.
    void reset(const QString& name);

    // Adds a handler run on the main thread when the name's shortcut is released.
    void onKeyUp(const QString& name, std::function<void()> handler);
    void removeHandlers(const QString& name);

    // Sets a name's grab aside without forgetting its shortcut (while a new one is recorded).
    void disable(const QString& name);
    void enable(const QString& name);

    HotKeyStatus status(const QString& name) const;
    bool globalShortcutsAvailable() const;

    // Runs a name's key-up handlers as a release of its shortcut would.
    void triggerKeyUp(const QString& name);

  signals:
    void statusChanged(const QString& name, brivane::platform::HotKeyStatus status);

  private:
    HotKeyStatus refresh(const QString& name);
    // Remembers a shortcut (none: removed; empty: cleared) whose store failed; it wins over the
    // file for this run.
    void keepInMemory(const QString& name, std::optional<QKeySequence> sequence, bool stored);
    void setStatus(const QString& name, HotKeyStatus status);

    std::unique_ptr<X11HotKeyGrabber> grabber_;
    QHash<QString, std::vector<std::function<void()>>> handlers_;
    QSet<QString> disabled_;
    QHash<QString, HotKeyStatus> status_;
    QHash<QString, std::optional<QKeySequence>> unsaved_;
    QSet<QString> damaged_;
    bool unavailableLogged_ = false;
};

} // namespace brivane::platform
