#include "platform/ShortcutStore.h"

#include "platform/UserDefaults.h"

namespace brivane::platform {

QString ShortcutStore::keyFor(const QString& name) {
    return QStringLiteral("KeyboardShortcuts_") + name;
}

std::optional<QKeySequence> ShortcutStore::read(const QString& name) {
    const auto settings = UserDefaults::open();
    const QString text = settings->value(keyFor(name)).toString();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // Text that does not parse (edited by hand) reads as no shortcut.
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) {
        return std::nullopt;
    }
    return sequence;
}

bool ShortcutStore::cleared(const QString& name) {
    const auto settings = UserDefaults::open();
    return settings->contains(keyFor(name)) && settings->value(keyFor(name)).toString().isEmpty();
}

bool ShortcutStore::write(const QString& name, const QKeySequence& sequence) {
    const auto settings = UserDefaults::open();
    settings->setValue(keyFor(name), sequence.isEmpty() ? QStringLiteral("")
                                                        : sequence.toString(QKeySequence::PortableText));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool ShortcutStore::remove(const QString& name) {
    const auto settings = UserDefaults::open();
    settings->remove(keyFor(name));
    settings->sync();
    return settings->status() == QSettings::NoError;
}

} // namespace brivane::platform
