#include "platform/QSettingsStore.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

#include <filesystem>
#include <utility>

namespace brivane::platform {

namespace {

// QSettings reads past damage without a word: a line that is neither a group, a key with "=", a
// comment nor blank, or a value with an unclosed quote (which swallows the lines after it).
bool parsesCleanly(const QByteArray& content) {
    const QList<QByteArray> lines = content.split('\n');
    bool continued = false;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        const bool wasContinued = std::exchange(continued, line.endsWith('\\'));
        if (wasContinued || line.isEmpty() || line.startsWith(';') || line.startsWith('#')) {
            continue;
        }
        if (line.startsWith('[')) {
            if (!line.endsWith(']')) {
                return false;
            }
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0) {
            return false;
        }
        bool quoted = false;
        for (qsizetype i = equals + 1; i < line.size(); ++i) {
            if (line[i] == '\\') {
                ++i; // an escaped character, a quote included
            } else if (line[i] == '"') {
                quoted = !quoted;
            }
        }
        if (quoted && !continued) {
            return false;
        }
    }
    return true;
}

} // namespace

QSettingsStore::QSettingsStore(QString filePath) : filePath_(std::move(filePath)) {
    keepPrivate(); // a file left by an older version may be readable by others
}

std::optional<QString> QSettingsStore::setAsideIfDamaged(const QString& filePath) {
    if (!QFile::exists(filePath)) {
        return std::nullopt;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt; // nothing we could copy either; QSettings will find it empty
    }
    const QByteArray content = file.readAll();
    file.close();
    if (parsesCleanly(content) &&
        QSettings(filePath, QSettings::IniFormat).status() != QSettings::FormatError) {
        return std::nullopt;
    }
    const QString copy = filePath + QStringLiteral(".bad");
    if (QFile::exists(copy)) {
        return QStringLiteral("The settings file %1 does not read cleanly; values after the damage are lost. "
                              "The copy made the first time is kept at %2.")
            .arg(filePath, copy);
    }
    if (!QFile::copy(filePath, copy)) {
        return QStringLiteral("The settings file %1 does not read cleanly; values after the damage are lost, "
                              "and no copy could be made at %2.")
            .arg(filePath, copy);
    }
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner); // it holds the user's settings too
    return QStringLiteral("The settings file %1 does not read cleanly; values after the damage are lost. "
                          "A copy of it is kept at %2.")
        .arg(filePath, copy);
}

void QSettingsStore::keepPrivate() const {
    // QSettings rewrites the file through a new file that takes the old one's permissions: setting
    // them here keeps every later write private too.
    std::error_code ignored;
    std::filesystem::permissions(filePath_.toStdString(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ignored);
}

std::optional<std::int64_t> QSettingsStore::integer(const std::string& key) const {
    QSettings settings(filePath_, QSettings::IniFormat);
    const QVariant value = settings.value(QString::fromStdString(key));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qlonglong number = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<std::int64_t>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

void QSettingsStore::setInteger(const std::string& key, std::int64_t value) {
    QSettings settings(filePath_, QSettings::IniFormat);
    settings.setValue(QString::fromStdString(key), static_cast<qlonglong>(value));
    settings.sync();
    keepPrivate();
}

std::optional<logger::TimePoint> QSettingsStore::date(const std::string& key) const {
    QSettings settings(filePath_, QSettings::IniFormat);
    const QVariant value = settings.value(QString::fromStdString(key));
    if (value.typeId() != QMetaType::QDateTime) {
        return std::nullopt;
    }
    const QDateTime date = value.toDateTime();
    if (!date.isValid()) {
        return std::nullopt;
    }
    // The clock counts nanoseconds in 64 bits: a date beyond its range reads as absent.
    constexpr auto kLimit =
        std::chrono::duration_cast<std::chrono::milliseconds>(logger::TimePoint::duration::max());
    const qint64 ms = date.toMSecsSinceEpoch();
    if (ms > kLimit.count() || ms < -kLimit.count()) {
        return std::nullopt;
    }
    return logger::TimePoint(std::chrono::milliseconds(ms));
}

void QSettingsStore::setDate(const std::string& key, logger::TimePoint value) {
    QSettings settings(filePath_, QSettings::IniFormat);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(value.time_since_epoch()).count();
    settings.setValue(QString::fromStdString(key), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    settings.sync();
    keepPrivate();
}

} // namespace brivane::platform
