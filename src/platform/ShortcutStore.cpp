#include "platform/ShortcutStore.h"

#include "platform/UserDefaults.h"

#include <QFile>

namespace brivane::platform {

namespace {

// The longest stored text a message quotes.
constexpr qsizetype kQuotedLength = 80;

// The value of `key` in the file's [General] group as the file spells it, without the blanks
// around it; none when the file has no such line. QSettings decodes a "@Variant(...)" whose bytes
// do not add up to an empty text, which a cleared shortcut also reads as: only the file tells the
// two apart.
std::optional<QByteArray> fileValue(const QString& filePath, const QString& key) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray wanted = key.toUtf8();
    bool general = true; // keys before any group belong to [General]
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            general = line == "[General]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (general && equals > 0 && line.left(equals).trimmed() == wanted) {
            return line.mid(equals + 1).trimmed();
        }
    }
    return std::nullopt;
}

bool spellsEmptyText(const std::optional<QByteArray>& value) {
    return !value || value->isEmpty() || *value == "\"\"";
}

} // namespace

QString ShortcutStore::keyFor(const QString& name) {
    return QStringLiteral("KeyboardShortcuts_") + name;
}

ShortcutStore::Entry ShortcutStore::entry(const QString& name) {
    return find(name).first;
}

std::pair<ShortcutStore::Entry, QKeySequence> ShortcutStore::find(const QString& name) {
    const auto settings = UserDefaults::open();
    const QString key = keyFor(name);
    if (!settings->contains(key)) {
        return {Entry::none, {}};
    }
    const QVariant value = settings->value(key);
    if (value.typeId() != QMetaType::QString) {
        return {Entry::damaged, {}};
    }
    const QString text = value.toString();
    if (text.isEmpty()) {
        return {spellsEmptyText(fileValue(settings->fileName(), key)) ? Entry::cleared : Entry::damaged, {}};
    }
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) {
        return {Entry::damaged, {}};
    }
    return {Entry::shortcut, sequence};
}

std::optional<QKeySequence> ShortcutStore::read(const QString& name) {
    auto [entry, sequence] = find(name);
    return entry == Entry::shortcut ? std::optional<QKeySequence>(std::move(sequence)) : std::nullopt;
}

bool ShortcutStore::cleared(const QString& name) {
    return entry(name) == Entry::cleared;
}

QString ShortcutStore::storedText(const QString& name) {
    const auto settings = UserDefaults::open();
    const QString key = keyFor(name);
    QString text = QString::fromUtf8(fileValue(settings->fileName(), key).value_or(QByteArray()));
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            c = QLatin1Char('?');
        }
    }
    if (text.size() > kQuotedLength) {
        text.truncate(text.at(kQuotedLength - 1).isHighSurrogate() ? kQuotedLength - 1 : kQuotedLength);
        text += QChar(0x2026);
    }
    return key + QLatin1Char('=') + text;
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
