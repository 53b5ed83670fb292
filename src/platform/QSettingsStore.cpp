#include "platform/QSettingsStore.h"

#include "platform/SettingsFile.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

namespace {

QString copyName(const QString& filePath, int number) {
    return number == 1 ? filePath + QStringLiteral(".bad") : filePath + QStringLiteral(".bad.%1").arg(number);
}

bool isPlainFile(const QString& path, struct stat* status = nullptr) {
    struct stat found {};
    const bool plain = ::lstat(QFile::encodeName(path).constData(), &found) == 0 && S_ISREG(found.st_mode);
    if (plain && status != nullptr) {
        *status = found;
    }
    return plain;
}

// Writes `content` to a new file that nothing else can have made or linked first.
QString writeNew(const QString& path, const QByteArray& content) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               0600); // it holds the user's settings too
    if (fd < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t step =
            ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            return why;
        }
        written += step;
    }
    ::close(fd);
    return {};
}

// Copies `content` aside; the copy's name, or why none could be made.
std::pair<QString, QString> keepCopy(const QString& filePath, const QByteArray& content) {
    QString oldest;
    struct timespec oldestTime {};
    for (int number = 1; number <= QSettingsStore::kMaxDamagedCopies; ++number) {
        const QString name = copyName(filePath, number);
        struct stat found {};
        if (::lstat(QFile::encodeName(name).constData(), &found) != 0 && errno == ENOENT) {
            const QString why = writeNew(name, content);
            return {why.isEmpty() ? name : QString(), why};
        }
        // A name taken by anything but a plain file (a link, say) is skipped, never replaced.
        if (S_ISREG(found.st_mode) &&
            (oldest.isEmpty() || found.st_mtim.tv_sec < oldestTime.tv_sec ||
             (found.st_mtim.tv_sec == oldestTime.tv_sec && found.st_mtim.tv_nsec < oldestTime.tv_nsec))) {
            oldest = name;
            oldestTime = found.st_mtim;
        }
    }
    if (oldest.isEmpty()) {
        return {{}, QStringLiteral("every name for a copy is taken")};
    }
    // The oldest copy makes way: a new file renamed over it (a rename never follows a link).
    const QString fresh = filePath + QStringLiteral(".bad.new");
    ::unlink(QFile::encodeName(fresh).constData());
    if (const QString why = writeNew(fresh, content); !why.isEmpty()) {
        return {{}, why};
    }
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(oldest).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(QFile::encodeName(fresh).constData());
        return {{}, why};
    }
    return {oldest, {}};
}

} // namespace

QSettingsStore::QSettingsStore(QString filePath) : filePath_(std::move(filePath)) {
    SettingsFile::keepPrivate(usablePath()); // a file left by an older version may be readable by others
}

QString QSettingsStore::usablePath() const {
    return SettingsFile::usablePath(filePath_);
}

std::optional<QString> QSettingsStore::setAsideIfDamaged(const QString& filePath) {
    if (SettingsFile::isUnsafe(filePath)) {
        // Never written here: nothing is lost, and start-up reports the link once.
        return SettingsFile::markReported(filePath)
                   ? std::optional<QString>(SettingsFile::unsafeText(filePath))
                   : std::nullopt;
    }
    if (!isPlainFile(filePath)) {
        return std::nullopt; // not there yet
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
    const QString damaged =
        QStringLiteral("The settings file %1 does not read cleanly; values after the damage are lost.")
            .arg(filePath);
    // The same damage found again (QSettings has not rewritten the file yet) is not copied again.
    for (int number = 1; number <= kMaxDamagedCopies; ++number) {
        const QString name = copyName(filePath, number);
        QFile copy(name);
        if (isPlainFile(name) && copy.open(QIODevice::ReadOnly) && copy.readAll() == content) {
            return damaged + QStringLiteral(" A copy of it is kept at %1 since an earlier start.").arg(name);
        }
    }
    const auto [copy, why] = keepCopy(filePath, content);
    if (copy.isEmpty()) {
        return damaged + QStringLiteral(" No copy of it could be made beside it: %1.").arg(why);
    }
    return damaged + QStringLiteral(" A copy of it is kept at %1.").arg(copy);
}

std::optional<std::int64_t> QSettingsStore::integer(const std::string& key) const {
    QSettings settings(usablePath(), QSettings::IniFormat);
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
    QSettings settings(usablePath(), QSettings::IniFormat);
    settings.setValue(QString::fromStdString(key), static_cast<qlonglong>(value));
    settings.sync();
    SettingsFile::keepPrivate(settings.fileName());
}

std::optional<logger::TimePoint> QSettingsStore::date(const std::string& key) const {
    QSettings settings(usablePath(), QSettings::IniFormat);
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
    QSettings settings(usablePath(), QSettings::IniFormat);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(value.time_since_epoch()).count();
    settings.setValue(QString::fromStdString(key), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    settings.sync();
    SettingsFile::keepPrivate(settings.fileName());
}

} // namespace brivane::platform
