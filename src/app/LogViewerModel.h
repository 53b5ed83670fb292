#pragma once

#include "brivane/logger/LogFileRecord.h"
#include "brivane/logger/LogFileRecords.h"

#include <QAbstractListModel>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace brivane::logger {
class FileSink;
} // namespace brivane::logger

namespace brivane::app {

// The log window's list: one row per record of the log files, newest file first (the ring's
// order), each with its header and body. A snapshot: the files are read once, when it is made.
//
// The files are read off the main thread, so the window shows at once; `loading` is true until the
// rows are there. At most kMaxTextBytes of log text is held (the newest); older records beyond it
// are left out and `leftOutBytes` says how much. Rows turn into text only when the view asks for them.
class LogViewerModel final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
  public:
    enum Role {
        HeaderRole = Qt::UserRole + 1, // "[INFO 2024-01-02 03:04:05]"
        BodyRole,                      // the message with its closing line feed
    };

    static constexpr std::size_t kMaxTextBytes = 64 * 1024 * 1024;

    // Reads the records, off the main thread; it should stop early once `cancelled` is set.
    using Reader = std::function<logger::LogFileRecords(const std::atomic<bool>& cancelled)>;

    // Starts reading the records of the sink's files (at most `maxTextBytes` of their newest text).
    explicit LogViewerModel(const logger::FileSink& fileSink, QObject* parent = nullptr,
                            std::size_t maxTextBytes = kMaxTextBytes);
    explicit LogViewerModel(Reader reader, QObject* parent = nullptr);
    // Records already read: no loading.
    explicit LogViewerModel(std::vector<logger::LogFileRecord> records, QObject* parent = nullptr);
    // A read still running is told to stop and its result is dropped.
    ~LogViewerModel() override;

    bool isLoading() const noexcept { return loading_; }
    // The bytes of older log text left out to keep the window's memory bounded.
    std::uintmax_t leftOutBytes() const noexcept { return read_.leftOutBytes(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole: the header, a line feed and the body without its closing line feed.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    logger::LogFileRecord record(int row) const;

    // The record as the log file holds it: marker, header, body with its closing line feed.
    static QString fileText(const logger::LogFileRecord& record);
    // The records of `rows`, in list order, as the log files hold them, one after the other.
    QString copyText(QList<int> rows) const;

    // "Open logs directory" shows the Documents folder, in which the log folder lies.
    static QUrl logsDirectoryButtonUrl();

  signals:
    void loadingChanged(bool loading);

  private:
    // Shared with the reading thread, which may finish after the model is gone.
    struct Reading;
    void finishLoading(std::shared_ptr<logger::LogFileRecords> records);

    logger::LogFileRecords read_;
    std::vector<logger::LogFileRecord> given_;
    std::shared_ptr<Reading> reading_;
    bool loading_ = false;
};

} // namespace brivane::app
