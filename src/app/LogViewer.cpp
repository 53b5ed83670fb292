#include "app/LogViewer.h"

#include "app/LogRecordDelegate.h"
#include "app/LogViewerModel.h"
#include "brivane/logger/sinks/FileSink.h"
#include "ui/TranslucentPanel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace brivane::app {

LogViewer::LogViewer(const logger::FileSink& fileSink, QWidget* parent)
    : LogViewer(new LogViewerModel(fileSink), parent) {}

LogViewer::LogViewer(LogViewerModel* model, QWidget* parent) : QWidget(parent), model_(model) {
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
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setAutoFillBackground(false);
    list_->setItemDelegate(new LogRecordDelegate(list_));
    list_->setModel(model_);
    column->addWidget(list_, 1);

    // Ctrl+C (and the context menu) copies the selected records as the log files hold them.
    auto* copy = new QAction(tr("Copy"), list_);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &LogViewer::copySelection);
    list_->addAction(copy);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);

    openButton_ = new QPushButton(tr("Open logs directory"), this);
    column->addWidget(openButton_, 0, Qt::AlignHCenter);
    connect(openButton_, &QPushButton::clicked, this,
            [this] { opener_.open(LogViewerModel::logsDirectoryButtonUrl()); });
}

void LogViewer::setDesktopOpener(ui::DesktopOpener opener) {
    opener_ = std::move(opener);
}

void LogViewer::setUrlOpener(std::function<void(const QUrl&)> opener) {
    opener_ =
        ui::DesktopOpener([opener = std::move(opener)](const QUrl& url, const ui::DesktopOpener::Done& done) {
            opener(url);
            done({});
        });
}

QString LogViewer::selectedText() const {
    QList<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes()) {
        rows.push_back(index.row());
    }
    return model_->copyText(rows);
}

void LogViewer::copySelection() {
    const QString text = selectedText();
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

void LogViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    backing_->setGeometry(rect());
    backing_->lower();
}

} // namespace brivane::app
