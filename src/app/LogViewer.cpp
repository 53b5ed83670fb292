/*
 * Builds the log window's content: a list view over a LogViewerModel, a note about left-out text,
 * an "Open logs directory" button and a busy indicator over the list. The view takes ownership of
 * the model. When loading ends, or if it has already ended at construction, showLoaded hides the
 * indicator, shows the left-out note and makes the first row current. Copying goes from
 * selectedText through the model's copyText to the clipboard. resizeEvent keeps the translucent
 * backing under everything and the indicator centred over the list.
 */
#include "app/LogViewer.h"

#include "app/LogRecordDelegate.h"
#include "app/LogViewerModel.h"
#include "brivane/logger/sinks/FileSink.h"
#include "ui/BusyIndicator.h"
#include "ui/TranslucentPanel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace brivane::app {

LogViewer::LogViewer(const logger::FileSink& fileSink, QWidget* parent)
    : LogViewer(new LogViewerModel(fileSink), parent) {}

LogViewer::LogViewer(LogViewerModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    // Parenting ties the model's life to the view; its destructor then cancels a read that is
    // still running.
    model_->setParent(this);
    backing_ = new ui::TranslucentPanel(true, this);
    auto* column = new QVBoxLayout(this);

    list_ = new QListView(this);
    // Every record in full: rows as high as their wrapped text, laid out again when the width changes.
    list_->setUniformItemSizes(false);
    list_->setWordWrap(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are measured a batch at a time between events, so a long list never holds the window up.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(2000);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setFrameShape(QFrame::NoFrame);
    // With no painted viewport background, the translucent backing lowered beneath the list shows
    // through.
    list_->viewport()->setAutoFillBackground(false);
    list_->setItemDelegate(new LogRecordDelegate(list_));
    list_->setModel(model_);
    column->addWidget(list_, 1);

    // Ctrl+C (and the context menu) copies the selected records as the log files hold them.
    auto* copy = new QAction(tr("Copy"), list_);
    copy->setShortcut(QKeySequence::Copy);
    // Limits Ctrl+C to focus inside the list, so the shortcut elsewhere in the window does not
    // copy records.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &LogViewer::copySelection);
    list_->addAction(copy);
    // A right-click lists the list's own actions, which here is only Copy.
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);

    leftOut_ = new QLabel(this);
    leftOut_->setWordWrap(true);
    leftOut_->setAlignment(Qt::AlignHCenter);
    leftOut_->hide();
    column->addWidget(leftOut_);

    openButton_ = new QPushButton(tr("Open logs directory"), this);
    column->addWidget(openButton_, 0, Qt::AlignHCenter);

    busy_ = new ui::BusyIndicator(32, this);
    // A model built from records it was handed is never loading, so the indicator starts hidden.
    busy_->setVisible(model_->isLoading());
    // Loading only ends through a call queued to the main thread, so no finish can slip between
    // this connect and the check below.
    connect(model_, &LogViewerModel::loadingChanged, this, [this](bool loading) {
        if (!loading) {
            showLoaded();
        }
    });
    if (!model_->isLoading()) {
        showLoaded();
    }
    connect(openButton_, &QPushButton::clicked, this,
            [this] { opener_.open(LogViewerModel::logsDirectoryButtonUrl()); });
}

void LogViewer::setDesktopOpener(ui::DesktopOpener opener) {
    opener_ = std::move(opener);
}

void LogViewer::setUrlOpener(std::function<void(const QUrl&)> opener) {
    // Wraps a plain URL callback as a DesktopOpener that reports done right after the callback
    // returns.
    opener_ =
        ui::DesktopOpener([opener = std::move(opener)](const QUrl& url, const ui::DesktopOpener::Done& done) {
            opener(url);
            done({});
        });
}

void LogViewer::showLoaded() {
    busy_->hide();
    // The note is only shown, never hidden again. For example, 3,145,728 left-out bytes divided by
    // 1,048,576 gives "3.0 MB".
    if (const std::uintmax_t leftOut = model_->leftOutBytes(); leftOut > 0) {
        leftOut_->setText(
            tr("Older records (%1 MB) are not shown.").arg(leftOut / (1024.0 * 1024.0), 0, 'f', 1));
        leftOut_->show();
    }
    // The first row is drawn as current, so it is the one Ctrl+C copies until another is chosen.
    if (!list_->currentIndex().isValid() && model_->rowCount() > 0) {
        // NoUpdate makes the row current without selecting it, so the selection stays empty and
        // selectedText falls back to this row.
        list_->selectionModel()->setCurrentIndex(model_->index(0), QItemSelectionModel::NoUpdate);
    }
}

QString LogViewer::selectedText() const {
    QList<int> rows;
    // Indexes come in selection order and may repeat a row; copyText sorts them and drops
    // duplicates.
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    // With no selection and no current row, rows stays empty and the copied text is empty.
    if (rows.isEmpty() && list_->currentIndex().isValid()) {
        rows.push_back(list_->currentIndex().row());
    }
    return model_->copyText(rows);
}

void LogViewer::copySelection() {
    const QString text = selectedText();
    // Empty text leaves the clipboard as it was.
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

void LogViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    backing_->setGeometry(rect());
    // The backing covers the whole view and is lowered below the list, the note and the button.
    backing_->lower();
    QRect centre = busy_->rect();
    // Centres the indicator on the list's geometry and raises it so the list never covers it.
    centre.moveCenter(list_->geometry().center());
    busy_->move(centre.topLeft());
    busy_->raise();
}

} // namespace brivane::app
