#pragma once

#include "brivane/logger/LogFileRecord.h"

#include <QAbstractListModel>
#include <QUrl>

#include <vector>

namespace brivane::logger {
class FileSink;
} // namespace brivane::logger

namespace brivane::app {

// The log window's list: one row per record of the log files, newest file first (the ring's
// order), each with its header and body. A snapshot: the files are read once, when it is made.
//
// Rows turn into text only when the view asks for them.
class LogViewerModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    enum Role {
        HeaderRole = Qt::UserRole + 1, // "[INFO 2024-01-02 03:04:05]"
        BodyRole,                      // the message with its closing line feed
    };

    explicit LogViewerModel(const logger::FileSink& fileSink, QObject* parent = nullptr);
    explicit LogViewerModel(std::vector<logger::LogFileRecord> records, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole: the header, a line feed and the body without its closing line feed.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const logger::LogFileRecord& record(int row) const { return records_.at(static_cast<std::size_t>(row)); }

    // The record as the log file holds it: marker, header, body with its closing line feed.
    static QString fileText(const logger::LogFileRecord& record);
    // The records of `rows`, in list order, as the log files hold them, one after the other.
    QString copyText(QList<int> rows) const;

    // "Open logs directory" shows the Documents folder, in which the log folder lies.
    static QUrl logsDirectoryButtonUrl();

  private:
    std::vector<logger::LogFileRecord> records_;
};

} // namespace brivane::app
