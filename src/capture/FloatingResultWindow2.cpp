/*
 * Builds and runs a frameless floating window that stays on top. The constructor asks the builder
 * for the content, lays a size grip over its bottom-right corner in the same grid cell, places the
 * window on the screen under the pointer and shows it. Screen choice and the opening frame come
 * from ResultWindowGeometry, fed with each screen's frame and available rectangles. Left-button
 * dragging is handed to the window manager when it accepts, and otherwise follows the pointer
 * between press and release.
 */
#include "capture/FloatingResultWindow2.h"

#include "capture/ResultWindowGeometry.h"

#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QWindow>

#include <cstdio>

namespace brivane::capture {

FloatingResultWindow2::FloatingResultWindow2(const ContentBuilder& content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Not activated when shown, so the keyboard focus stays with the other application.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // The controller's list keeps the window until it removes it; closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(200, 100);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content is built with the window as its argument; no builder, or a null widget, leaves
    // only the grip.
    content_ = content ? content(this) : nullptr;
    if (content_ != nullptr) {
        layout->addWidget(content_, 0, 0);
    }
    auto* grip = new QSizeGrip(this);
    grip->setFixedSize(14, 14);
    // The grip overlays the content's bottom-right corner in the shared cell and takes no row of
    // its own.
    layout->addWidget(grip, 0, 0, Qt::AlignBottom | Qt::AlignRight);

    // Placement happens before show(), so the window opens at its final place.
    placeOnPointerScreen();
    show();
}

FloatingResultWindow2::~FloatingResultWindow2() {
    std::fputs("####### FloatingResultWindow deinit call\n", stdout);
    std::fflush(stdout);
}

void FloatingResultWindow2::placeOnPointerScreen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<ResultWindowGeometry::ScreenArea> areas;
    areas.reserve(static_cast<std::size_t>(screens.size()));
    for (QScreen* screen : screens) {
        // The same order as `screens`, so a returned index selects the matching QScreen.
        areas.push_back({screen->geometry(), screen->availableGeometry()});
    }
    QScreen* chosen = QGuiApplication::primaryScreen();
    if (const auto index = ResultWindowGeometry::screenIndexAt(areas, QCursor::pos())) {
        chosen = screens.at(static_cast<qsizetype>(*index));
    }
    // A null primary screen with no screen under the pointer keeps the position and sets only the
    // default size.
    if (chosen == nullptr) {
        resize(ResultWindowGeometry::kWidth, ResultWindowGeometry::kInitialHeight);
        return;
    }
    setGeometry(ResultWindowGeometry::initialFrame({chosen->geometry(), chosen->availableGeometry()}));
}

void FloatingResultWindow2::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves the window where it can; otherwise follow the pointer ourselves.
    if (QWindow* handle = windowHandle(); handle != nullptr && handle->startSystemMove()) {
        event->accept();
        return;
    }
    dragging_ = true;
    // The offset between the pointer and the frame's top-left keeps the grab point under the
    // pointer while moving.
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void FloatingResultWindow2::mouseMoveEvent(QMouseEvent* event) {
    // Moves only while the left button is still held.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void FloatingResultWindow2::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared on any release, whichever button.
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace brivane::capture
