#include "app/LogViewerModel.h"

#include "brivane/logger/FileLogger.h"
#include "platform/AppPaths.h"

namespace brivane::app {

LogViewerModel::LogViewerModel(const logger::FileLogger& fileLogger, QObject* parent)
    : LogViewerModel(fileLogger.logFileRecords(), parent) {}

LogViewerModel::LogViewerModel(std::vector<logger::LogFileRecord> records, QObject* parent)
    : QAbstractListModel(parent), records_(std::move(records)) {}

int LogViewerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

QVariant LogViewerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= records_.size()) {
        return {};
    }
    const logger::LogFileRecord& record = records_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case HeaderRole:
        return QString::fromStdString(record.header);
    case BodyRole:
        return QString::fromStdString(record.body);
    case Qt::DisplayRole: {
        QString body = QString::fromStdString(record.body);
        if (body.endsWith(QLatin1Char('\n'))) {
            body.chop(1);
        }
        return QString::fromStdString(record.header) + QLatin1Char('\n') + body;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> LogViewerModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(HeaderRole, "header");
    names.insert(BodyRole, "body");
    return names;
}

QUrl LogViewerModel::logsDirectoryButtonUrl() {
    return QUrl::fromLocalFile(platform::AppPaths::documentsDirectory());
}

} // namespace brivane::app
