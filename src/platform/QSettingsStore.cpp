#include "platform/QSettingsStore.h"

#include <QDateTime>
#include <QSettings>

namespace brivane::platform {

QSettingsStore::QSettingsStore(QString filePath) : filePath_(std::move(filePath)) {}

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
    return logger::TimePoint(std::chrono::milliseconds(date.toMSecsSinceEpoch()));
}

void QSettingsStore::setDate(const std::string& key, logger::TimePoint value) {
    QSettings settings(filePath_, QSettings::IniFormat);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(value.time_since_epoch()).count();
    settings.setValue(QString::fromStdString(key), QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
}

} // namespace brivane::platform
