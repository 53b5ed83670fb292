#include "app/LogViewer.h"

#include "app/LogRecordDelegate.h"
#include "app/LogViewerModel.h"
#include "brivane/logger/FileLogger.h"
#include "ui/TranslucentPanel.h"

#include <QDesktopServices>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace brivane::app {

LogViewer::LogViewer(const logger::FileLogger& fileLogger, QWidget* parent)
    : LogViewer(new LogViewerModel(fileLogger), parent) {}

LogViewer::LogViewer(LogViewerModel* model, QWidget* parent)
    : QWidget(parent), model_(model), openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    model_->setParent(this);
    backing_ = new ui::TranslucentPanel(true, this);
    auto* column = new QVBoxLayout(this);

    list_ = new QListView(this);
    // Rows of one height let a ring of many megabytes lay out at once; rows are drawn as they
    // scroll into view.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setAutoFillBackground(false);
    list_->setItemDelegate(new LogRecordDelegate(list_));
    list_->setModel(model_);
    column->addWidget(list_, 1);

    openButton_ = new QPushButton(tr("Open logs directory"), this);
    column->addWidget(openButton_, 0, Qt::AlignHCenter);
    connect(openButton_, &QPushButton::clicked, this,
            [this] { openUrl_(LogViewerModel::logsDirectoryButtonUrl()); });
}

void LogViewer::setUrlOpener(std::function<void(const QUrl&)> opener) {
    openUrl_ = std::move(opener);
}

void LogViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    backing_->setGeometry(rect());
    backing_->lower();
}

} // namespace brivane::app
