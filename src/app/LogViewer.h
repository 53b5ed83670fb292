#pragma once

#include "ui/DesktopOpener.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QListView;
class QPushButton;

namespace brivane::logger {
class FileSink;
} // namespace brivane::logger

namespace brivane::ui {
class TranslucentPanel;
} // namespace brivane::ui

namespace brivane::app {

class LogViewerModel;

// The log window's content: every record of the log files, newest file first, and a button that
// opens the Documents folder (where the log folder lies).
class LogViewer final : public QWidget {
    Q_OBJECT
  public:
    // Reads the records once, now.
    explicit LogViewer(const logger::FileSink& fileSink, QWidget* parent = nullptr);
    // Over a model made elsewhere; the view takes it over.
    explicit LogViewer(LogViewerModel* model, QWidget* parent = nullptr);

    LogViewerModel& model() const noexcept { return *model_; }
    QListView* listView() const noexcept { return list_; }
    QPushButton* openLogsDirectoryButton() const noexcept { return openButton_; }

    // The selected records, in list order, as the log files hold them.
    QString selectedText() const;
    // Puts selectedText() on the clipboard (Ctrl+C).
    void copySelection();

    // How a folder is opened (the desktop's file browser by default) and a failure shown.
    void setDesktopOpener(ui::DesktopOpener opener);
    void setUrlOpener(std::function<void(const QUrl&)> opener);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    LogViewerModel* model_;
    ui::TranslucentPanel* backing_ = nullptr;
    QListView* list_ = nullptr;
    QPushButton* openButton_ = nullptr;
    ui::DesktopOpener opener_;
};

} // namespace brivane::app
