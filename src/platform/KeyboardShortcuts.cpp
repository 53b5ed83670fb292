/*
 * Keeps each named global shortcut in step across three places: the stored entry, an in-memory
 * override kept when storing fails, and the X server grab. Every change to a name's shortcut,
 * handlers or disabled state ends in refresh(). It reads the shortcut that is in force, decides
 * whether it should be grabbed, grabs or releases it through the grabber and records the status.
 * Releases reported by the grabber come back through triggerKeyUp(), which runs the name's
 * handlers unless the name is disabled.
 */
#include "platform/KeyboardShortcuts.h"

#include "platform/ShortcutStore.h"
#include "platform/UserDefaults.h"
#include "platform/X11HotKeyGrabber.h"
#include "platform/X11KeyMapping.h"

#include "brivane/logger/Log.h"

namespace brivane::platform {

QString KeyboardShortcuts::displayText(const QKeySequence& sequence) {
    if (sequence.isEmpty()) {
        return {};
    }
    // Only the first combination is shown. The keypad flag is written out here because
    // modifiersText() knows only four modifiers; e.g. Meta+Keypad+2 gives "Super+" + "Keypad " +
    // "2".
    const QKeyCombination combination = sequence[0];
    const QString keypad =
        combination.keyboardModifiers().testFlag(Qt::KeypadModifier) ? QStringLiteral("Keypad ") : QString();
    return modifiersText(combination.keyboardModifiers()) + keypad +
           QKeySequence(combination.key()).toString(QKeySequence::PortableText);
}

QString KeyboardShortcuts::modifiersText(Qt::KeyboardModifiers modifiers) {
    QString text;
    // The order is fixed whatever flags are set: Control together with Meta gives "Super+Ctrl+".
    if (modifiers.testFlag(Qt::MetaModifier)) {
        text += QStringLiteral("Super+");
    }
    if (modifiers.testFlag(Qt::ControlModifier)) {
        text += QStringLiteral("Ctrl+");
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
        text += QStringLiteral("Alt+");
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        text += QStringLiteral("Shift+");
    }
    return text;
}

KeyboardShortcuts::KeyboardShortcuts(QObject* parent)
    : QObject(parent), grabber_(std::make_unique<X11HotKeyGrabber>()) {
    // A release the grabber reports is handled exactly like a direct trigger by name.
    connect(grabber_.get(), &X11HotKeyGrabber::released, this, &KeyboardShortcuts::triggerKeyUp);
}

KeyboardShortcuts::~KeyboardShortcuts() = default;

HotKeyStatus KeyboardShortcuts::setShortcut(const QString& name, const QKeySequence& sequence) {
    if (sequence.isEmpty()) {
        reset(name);
        return status(name);
    }
    // Only the first combination is stored. The damaged mark is dropped because the caller has now
    // chosen a shortcut, and the store's result decides whether an in-memory override is needed.
    const QKeySequence first(sequence[0]);
    damaged_.remove(name);
    keepInMemory(name, first, ShortcutStore::write(name, first));
    return refresh(name);
}

std::optional<QKeySequence> KeyboardShortcuts::getShortcut(const QString& name) const {
    const auto unsaved = unsaved_.constFind(name);
    if (unsaved != unsaved_.constEnd()) {
        // An override of nullopt means removed and an empty sequence means cleared. Both read as
        // no shortcut, and either one hides whatever the file holds.
        return *unsaved && !(*unsaved)->isEmpty() ? *unsaved : std::nullopt;
    }
    return ShortcutStore::read(name);
}

bool KeyboardShortcuts::isCleared(const QString& name) const {
    const auto unsaved = unsaved_.constFind(name);
    if (unsaved != unsaved_.constEnd()) {
        // An override decides here as well, so a cleared shortcut whose store failed still reads
        // as cleared for this run.
        return *unsaved && (*unsaved)->isEmpty();
    }
    return ShortcutStore::cleared(name);
}

void KeyboardShortcuts::keepInMemory(const QString& name, std::optional<QKeySequence> sequence, bool stored) {
    // A successful store makes an earlier override obsolete, so the file is again the only source.
    if (stored) {
        unsaved_.remove(name);
        return;
    }
    logger::log("The shortcut for " + name.toStdString() + " could not be stored in " +
                    UserDefaults::filePath().toStdString() + "; it holds until the program quits.",
                logger::Level::error);
    unsaved_.insert(name, std::move(sequence));
}

HotKeyStatus KeyboardShortcuts::ensureShortcut(const QString& name, const QKeySequence& fallback) {
    if (getShortcut(name) || isCleared(name)) {
        return refresh(name);
    }
    // Only an entry read from the file can be damaged. With an override in place, the file was not
    // written this run and says nothing about the name.
    const bool damaged =
        !unsaved_.contains(name) && ShortcutStore::entry(name) == ShortcutStore::Entry::damaged;
    if (damaged) {
        logger::log("The stored shortcut for " + name.toStdString() + " cannot be read (" +
                        ShortcutStore::storedText(name).toStdString() + " in " +
                        UserDefaults::filePath().toStdString() + "); " + displayText(fallback).toStdString() +
                        " takes its place.",
                    logger::Level::error);
    }
    // The damaged mark is added after setShortcut(), because setShortcut() removes it for the
    // name.
    const HotKeyStatus status = setShortcut(name, fallback);
    if (damaged) {
        damaged_.insert(name);
    }
    return status;
}

bool KeyboardShortcuts::replacedDamaged(const QString& name) const {
    return damaged_.contains(name);
}

void KeyboardShortcuts::clearShortcut(const QString& name) {
    damaged_.remove(name);
    keepInMemory(name, QKeySequence(), ShortcutStore::write(name, QKeySequence()));
    refresh(name);
}

void KeyboardShortcuts::reset(const QString& name) {
    damaged_.remove(name);
    keepInMemory(name, std::nullopt, ShortcutStore::remove(name));
    refresh(name);
}

void KeyboardShortcuts::onKeyUp(const QString& name, std::function<void()> handler) {
    if (!handler) {
        return;
    }
    // Handlers add up rather than replace each other. The first one lets refresh() grab a stored
    // shortcut.
    handlers_[name].push_back(std::move(handler));
    refresh(name);
}

void KeyboardShortcuts::removeHandlers(const QString& name) {
    handlers_.remove(name);
    refresh(name);
}

void KeyboardShortcuts::disable(const QString& name) {
    disabled_.insert(name);
    refresh(name);
}

void KeyboardShortcuts::enable(const QString& name) {
    disabled_.remove(name);
    refresh(name);
}

HotKeyStatus KeyboardShortcuts::status(const QString& name) const {
    return status_.value(name, HotKeyStatus::none);
}

bool KeyboardShortcuts::globalShortcutsAvailable() const {
    return grabber_->available();
}

void KeyboardShortcuts::triggerKeyUp(const QString& name) {
    if (disabled_.contains(name)) {
        return;
    }
    // A copy: a handler may add or remove handlers.
    const auto handlers = handlers_.value(name);
    for (const auto& handler : handlers) {
        handler();
    }
}

HotKeyStatus KeyboardShortcuts::refresh(const QString& name) {
    const auto sequence = getShortcut(name);
    // No grab without both a shortcut and at least one handler; either lack gives status none and
    // releases an earlier grab.
    if (!sequence || !handlers_.contains(name)) {
        grabber_->ungrab(name);
        setStatus(name, HotKeyStatus::none);
        return HotKeyStatus::none;
    }
    if (disabled_.contains(name)) {
        grabber_->ungrab(name);
        setStatus(name, HotKeyStatus::disabled);
        return HotKeyStatus::disabled;
    }
    const QString text = displayText(*sequence);
    // Unavailability is logged once per object, not once per name, and the status is set without
    // trying a grab.
    if (!grabber_->available()) {
        if (!unavailableLogged_) {
            unavailableLogged_ = true;
            logger::log("Global shortcuts are off: " + grabber_->unavailableReason().toStdString(),
                        logger::Level::info);
        }
        setStatus(name, HotKeyStatus::unavailable);
        return HotKeyStatus::unavailable;
    }
    const auto chord = X11KeyMapping::toChord((*sequence)[0]);
    // A key that has no X11 chord counts as unsupported without asking the server.
    HotKeyStatus result = HotKeyStatus::unsupportedKey;
    if (chord) {
        result = grabber_->grab(name, *chord);
    }
    if (result == HotKeyStatus::active) {
        logger::log("Global shortcut " + text.toStdString() + " registered for " + name.toStdString(),
                    logger::Level::debug);
    } else {
        logger::log("Global shortcut " + text.toStdString() + " for " + name.toStdString() +
                        " could not be registered: " + hotKeyStatusText(result).toStdString(),
                    logger::Level::error);
    }
    setStatus(name, result);
    return result;
}

void KeyboardShortcuts::setStatus(const QString& name, HotKeyStatus status) {
    // The signal fires only on a real change, so repeated refreshes with the same outcome stay
    // quiet.
    const HotKeyStatus before = status_.value(name, HotKeyStatus::none);
    status_.insert(name, status);
    if (before != status) {
        emit statusChanged(name, status);
    }
}

} // namespace brivane::platform
