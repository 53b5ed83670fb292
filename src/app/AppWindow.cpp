#include "app/AppWindow.h"

#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

namespace brivane::app {

AppWindow::AppWindow(QSize contentSize, Qt::WindowFlags flags, QWidget* parent) : QWidget(parent, flags) {
    // The content draws its own background (opaque where no compositor blends windows); the
    // title stays empty.
    setWindowTitle(QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFixedSize(contentSize);
    ui::WindowPlacement::center(*this);
}

AppWindow::~AppWindow() {
    std::fputs("#######: AppWindow deinit call\n", stdout);
    std::fflush(stdout);
}

void AppWindow::setContentView(QWidget* view) {
    if (contentView_ == view) {
        return;
    }
    delete contentView_;
    contentView_ = view;
    if (view != nullptr) {
        layout()->addWidget(view);
    }
}

void AppWindow::closeEvent(QCloseEvent* event) {
    // A close from the window manager arrives as a spontaneous event; close() from code does not.
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    if (refusesUserClose_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    emit closedByUser();
}

void AppWindow::mousePressEvent(QMouseEvent* event) {
    if (movableByBackground_ && event->button() == Qt::LeftButton) {
        // A move starts only once the pointer is dragged: the window manager's move, asked for on a
        // mere click whose button is up again before the manager gets the request, would keep the
        // keyboard (and with it every hot key) until the next click.
        pressed_ = true;
        pressPosition_ = event->globalPosition().toPoint();
        dragOffset_ = pressPosition_ - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AppWindow::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_) {
        if ((event->globalPosition().toPoint() - pressPosition_).manhattanLength() <
            QApplication::startDragDistance()) {
            event->accept();
            return;
        }
        pressed_ = false;
        // The window manager moves the window where it can; otherwise we follow the pointer.
        if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
            event->accept();
            return;
        }
        dragging_ = true;
    }
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void AppWindow::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace brivane::app
