/*
 * Backs the log list with records that were either handed in or read on a thread-pool thread. The
 * reading constructor shares a Reading block with its task. The task runs the reader with the
 * block's cancel flag and then, under the block's mutex, posts finishLoading to the model if the
 * model still exists. The destructor sets the flag and clears the model pointer under the same
 * mutex. finishLoading resets the model with the read records and ends loading. Rows come from
 * given_ when it is non-empty, else from read_, and become strings only in data and copyText.
 */
#include "app/LogViewerModel.h"

#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/sinks/FileSink.h"
#include "platform/AppPaths.h"

#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace brivane::app {

struct LogViewerModel::Reading {
    std::atomic<bool> cancelled{false};
    // The model while it lives; cleared under the lock by its destructor, so the reading thread
    // never posts to a model that is gone.
    std::mutex mutex;
    LogViewerModel* model = nullptr;
};

LogViewerModel::LogViewerModel(const logger::FileSink& fileSink, QObject* parent, std::size_t maxTextBytes)
    : LogViewerModel(
          [manager = fileSink.fileLoggerManager(), maxTextBytes](const std::atomic<bool>& cancelled) {
              // The reader hands over the address of the shared cancel flag, so the read can stop
              // early once the model is destroyed.
              return manager->readRecords(maxTextBytes, &cancelled);
          },
          parent) {}

LogViewerModel::LogViewerModel(Reader reader, QObject* parent)
    : QAbstractListModel(parent), reading_(std::make_shared<Reading>()), loading_(true) {
    // Set before the task starts, so the task only ever finds this model or null.
    reading_->model = this;
    QThreadPool::globalInstance()->start([reading = reading_, reader = std::move(reader)] {
        // The reader runs without the lock, so the destructor never waits for a whole read. A
        // shared_ptr lets the copyable queued lambda carry the records without copying them.
        auto records = std::make_shared<logger::LogFileRecords>(reader(reading->cancelled));
        // Holding the lock while posting keeps the destructor from clearing the model between the
        // null check and invokeMethod.
        std::lock_guard lock(reading->mutex);
        if (reading->model != nullptr) {
            // Queued: the rows change on the main thread. A model deleted before the call is made
            // takes the pending call with it.
            QMetaObject::invokeMethod(
                reading->model, [model = reading->model, records] { model->finishLoading(records); },
                Qt::QueuedConnection);
        }
    });
}

LogViewerModel::LogViewerModel(std::vector<logger::LogFileRecord> records, QObject* parent)
    : QAbstractListModel(parent), given_(std::move(records)) {}

LogViewerModel::~LogViewerModel() {
    if (reading_) {
        // The flag is set before the lock is taken, so a running reader can stop early. The lock
        // then only waits for a post that is in progress.
        reading_->cancelled = true;
        std::lock_guard lock(reading_->mutex);
        reading_->model = nullptr;
    }
}

void LogViewerModel::finishLoading(std::shared_ptr<logger::LogFileRecords> records) {
    // The reset around the move makes attached views drop every old index.
    beginResetModel();
    read_ = std::move(*records);
    endResetModel();
    // Cleared after endResetModel, so receivers of loadingChanged already see the new rows.
    loading_ = false;
    emit loadingChanged(false);
}

int LogViewerModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // Clamped to INT_MAX because Qt rows are ints.
    return static_cast<int>(std::min<std::size_t>(given_.empty() ? read_.size() : given_.size(), INT_MAX));
}

logger::LogFileRecord LogViewerModel::record(int row) const {
    const auto index = static_cast<std::size_t>(row);
    // given_.at throws std::out_of_range past the end, so callers check the row first.
    return given_.empty() ? read_.record(index) : given_.at(index);
}

QVariant LogViewerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
    case HeaderRole:
        return QString::fromStdString(record(index.row()).header);
    case BodyRole:
        return QString::fromStdString(record(index.row()).body);
    // Example: header "[INFO …]" with body "done\n" becomes "[INFO …]\ndone". Only one closing
    // line feed is chopped.
    case Qt::DisplayRole: {
        const logger::LogFileRecord shown = record(index.row());
        QString body = QString::fromStdString(shown.body);
        if (body.endsWith(QLatin1Char('\n'))) {
            body.chop(1);
        }
        return QString::fromStdString(shown.header) + QLatin1Char('\n') + body;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> LogViewerModel::roleNames() const {
    // Qt's default role names are kept; "header" and "body" are added so the roles can be reached
    // by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(HeaderRole, "header");
    names.insert(BodyRole, "body");
    return names;
}

QString LogViewerModel::fileText(const logger::LogFileRecord& record) {
    std::string text;
    // The extra 2 bytes are for the two separating spaces.
    text.reserve(logger::FileLoggerManager::kMarker.size() + record.header.size() + record.body.size() + 2);
    text.append(logger::FileLoggerManager::kMarker)
        .append(" ")
        .append(record.header)
        .append(" ")
        .append(record.body);
    return QString::fromStdString(text);
}

QString LogViewerModel::copyText(QList<int> rows) const {
    // Sorting and deduplicating turns [5, 2, 5] into [2, 5]; rows outside the range are then
    // skipped.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QString text;
    for (int row : rows) {
        if (row >= 0 && row < rowCount()) {
            text += fileText(record(row));
        }
    }
    return text;
}

QUrl LogViewerModel::logsDirectoryButtonUrl() {
    return QUrl::fromLocalFile(platform::AppPaths::documentsDirectory());
}

} // namespace brivane::app
