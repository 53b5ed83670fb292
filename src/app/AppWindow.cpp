#include "app/AppWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

namespace brivane::app {

AppWindow::AppWindow(QSize contentSize, StyleMask styleMask, QWidget* parent)
    : QWidget(parent, windowFlagsFor(styleMask)), styleMask_(styleMask) {
    // The content draws its own background (opaque where no compositor blends windows); the
    // title stays empty.
    setWindowTitle(QString());
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    resize(contentSize);
    if (!styleMask.testFlag(Style::resizable)) {
        setFixedSize(contentSize);
    }
    center();
}

AppWindow::~AppWindow() {
    std::fputs("#######: AppWindow deinit call\n", stdout);
    std::fflush(stdout);
}

Qt::WindowFlags AppWindow::windowFlagsFor(StyleMask styleMask) {
    // A titled window keeps the window manager's title bar, so it can be moved and closed as
    // users expect on Linux; without the close style the close button is left out.
    if (!styleMask.testFlag(Style::titled)) {
        return Qt::Window | Qt::FramelessWindowHint;
    }
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (styleMask.testFlag(Style::closable)) {
        flags |= Qt::WindowCloseButtonHint;
    }
    if (styleMask.testFlag(Style::resizable)) {
        flags |= Qt::WindowMinMaxButtonsHint;
    }
    return flags;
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

void AppWindow::setShouldClose(std::function<bool(AppWindow&)> shouldClose) {
    shouldClose_ = std::move(shouldClose);
}

bool AppWindow::performClose() {
    if (shouldClose_ && !shouldClose_(*this)) {
        return false;
    }
    return close();
}

void AppWindow::setFloating(bool floating) {
    setWindowFlag(Qt::WindowStaysOnTopHint, floating);
}

void AppWindow::setReleasedWhenClosed(bool released) {
    setAttribute(Qt::WA_DeleteOnClose, released);
}

void AppWindow::center() {
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void AppWindow::makeKeyAndOrderFront() {
    show();
    raise();
    activateWindow();
}

void AppWindow::closeEvent(QCloseEvent* event) {
    // Only a close the user asked for (spontaneous) goes through shouldClose; close() from code
    // closes at once.
    if (event->spontaneous() && shouldClose_ && !shouldClose_(*this)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void AppWindow::mousePressEvent(QMouseEvent* event) {
    if (movableByBackground_ && event->button() == Qt::LeftButton) {
        // The window manager moves the window where it can; otherwise we follow the pointer.
        if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
            event->accept();
            return;
        }
        dragging_ = true;
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AppWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void AppWindow::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace brivane::app
