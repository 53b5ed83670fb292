#pragma once

#include "ui/DesktopOpener.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QPushButton;

namespace brivane::logger {
class FileSink;
} // namespace brivane::logger

namespace brivane::ui {
class BusyIndicator;
class TranslucentPanel;
} // namespace brivane::ui

namespace brivane::app {

class LogViewerModel;

// The log window's content: every record of the log files, newest file first, and a button that
// opens the Documents folder (where the log folder lies).
//
// The window shows at once; a busy indicator turns over the list until the records are read, and a
// line above the button says how much older text was left out, if any was.
class LogViewer final : public QWidget {
    Q_OBJECT
  public:
    // Starts reading the records, once.
    explicit LogViewer(const logger::FileSink& fileSink, QWidget* parent = nullptr);
    // Over a model made elsewhere; the view takes it over.
    explicit LogViewer(LogViewerModel* model, QWidget* parent = nullptr);

    LogViewerModel& model() const noexcept { return *model_; }
    QListView* listView() const noexcept { return list_; }
    QPushButton* openLogsDirectoryButton() const noexcept { return openButton_; }
    ui::BusyIndicator* busyIndicator() const noexcept { return busy_; }
    QLabel* leftOutNote() const noexcept { return leftOut_; }

    // The selected records, in list order, as the log files hold them; the current record when none
    // is selected.
    QString selectedText() const;
    // Puts selectedText() on the clipboard (Ctrl+C).
    void copySelection();

    // How a folder is opened (the desktop's file browser by default) and a failure shown.
    void setDesktopOpener(ui::DesktopOpener opener);
    void setUrlOpener(std::function<void(const QUrl&)> opener);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showLoaded();

    LogViewerModel* model_;
    ui::TranslucentPanel* backing_ = nullptr;
    QListView* list_ = nullptr;
    QPushButton* openButton_ = nullptr;
    ui::BusyIndicator* busy_ = nullptr;
    QLabel* leftOut_ = nullptr;
    ui::DesktopOpener opener_;
};

} // namespace brivane::app
