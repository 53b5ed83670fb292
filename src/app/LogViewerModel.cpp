#include "app/LogViewerModel.h"

#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/sinks/FileSink.h"
#include "platform/AppPaths.h"

#include <algorithm>

namespace brivane::app {

LogViewerModel::LogViewerModel(const logger::FileSink& fileSink, QObject* parent)
    : LogViewerModel(fileSink.logFileRecords(), parent) {}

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

QString LogViewerModel::fileText(const logger::LogFileRecord& record) {
    std::string text;
    text.reserve(logger::FileLoggerManager::kMarker.size() + record.header.size() + record.body.size() + 2);
    text.append(logger::FileLoggerManager::kMarker)
        .append(" ")
        .append(record.header)
        .append(" ")
        .append(record.body);
    return QString::fromStdString(text);
}

QString LogViewerModel::copyText(QList<int> rows) const {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QString text;
    for (int row : rows) {
        if (row >= 0 && static_cast<std::size_t>(row) < records_.size()) {
            text += fileText(records_[static_cast<std::size_t>(row)]);
        }
    }
    return text;
}

QUrl LogViewerModel::logsDirectoryButtonUrl() {
    return QUrl::fromLocalFile(platform::AppPaths::documentsDirectory());
}

} // namespace brivane::app
