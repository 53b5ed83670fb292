#include "platform/KeyboardShortcuts.h"

#include "platform/ShortcutStore.h"
#include "platform/X11HotKeyGrabber.h"
#include "platform/X11KeyMapping.h"

#include "brivane/logger/Log.h"

namespace brivane::platform {

KeyboardShortcuts& KeyboardShortcuts::shared() {
    static auto* instance = new KeyboardShortcuts(); // lives for the whole run
    return *instance;
}

KeyboardShortcuts::KeyboardShortcuts(QObject* parent)
    : QObject(parent), grabber_(std::make_unique<X11HotKeyGrabber>()) {
    connect(grabber_.get(), &X11HotKeyGrabber::released, this, &KeyboardShortcuts::triggerKeyUp);
}

KeyboardShortcuts::~KeyboardShortcuts() = default;

HotKeyStatus KeyboardShortcuts::setShortcut(const QString& name, const QKeySequence& sequence) {
    if (sequence.isEmpty()) {
        reset(name);
        return status(name);
    }
    ShortcutStore::write(name, QKeySequence(sequence[0]));
    return refresh(name);
}

std::optional<QKeySequence> KeyboardShortcuts::getShortcut(const QString& name) const {
    return ShortcutStore::read(name);
}

HotKeyStatus KeyboardShortcuts::ensureShortcut(const QString& name, const QKeySequence& fallback) {
    if (getShortcut(name)) {
        return refresh(name);
    }
    return setShortcut(name, fallback);
}

void KeyboardShortcuts::reset(const QString& name) {
    ShortcutStore::remove(name);
    refresh(name);
}

void KeyboardShortcuts::onKeyUp(const QString& name, std::function<void()> handler) {
    if (!handler) {
        return;
    }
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
    const auto sequence = ShortcutStore::read(name);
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
    const QString text = sequence->toString(QKeySequence::PortableText);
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
    const HotKeyStatus before = status_.value(name, HotKeyStatus::none);
    status_.insert(name, status);
    if (before != status) {
        emit statusChanged(name, status);
    }
}

} // namespace brivane::platform
