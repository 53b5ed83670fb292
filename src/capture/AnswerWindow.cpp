/*
 * Builds and runs the floating window for one answer. The constructor asks the builder for the
 * content and lays a size grip over its bottom-right corner in the same grid cell. It then places
 * the window and shows it. Placement copies each screen's rectangles into
 * AnswerWindowGeometry::ScreenArea values, so the geometry code picks the screen and the opening
 * frame without touching QScreen. Dragging either hands the move to the window manager or tracks a
 * pointer offset from press to release. A close that comes from the window system is turned into
 * closeRequested while someone listens.
 */
#include "capture/AnswerWindow.h"

#include "capture/AnswerWindowGeometry.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QWindow>

#include <cstdio>

namespace brivane::capture {

AnswerWindow::AnswerWindow(const ContentBuilder& content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Shown without activation, so the keyboard focus stays in the application the user was
    // working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // The controller's list keeps the window until it removes it; closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(200, 100);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The builder gets the window so the content can be parented to it; an empty builder or a null
    // result leaves only the grip in the layout.
    content_ = content ? content(this) : nullptr;
    if (content_ != nullptr) {
        layout->addWidget(content_, 0, 0);
    }
    auto* grip = new QSizeGrip(this);
    grip->setFixedSize(14, 14);
    // The grip shares cell (0, 0) with the content and is aligned to the bottom right, so it sits
    // over the content's corner instead of taking a row of its own.
    layout->addWidget(grip, 0, 0, Qt::AlignBottom | Qt::AlignRight);

    // Placed before show(), so the window first appears at its opening place.
    placeOnPointerScreen();
    show();
}

AnswerWindow::~AnswerWindow() {
    std::fputs("####### FloatingResultWindow deinit call\n", stdout);
    std::fflush(stdout);
}

void AnswerWindow::placeOnPointerScreen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<AnswerWindowGeometry::ScreenArea> areas;
    areas.reserve(static_cast<std::size_t>(screens.size()));
    for (QScreen* screen : screens) {
        // The areas are built in the same order as `screens`, so the index screenIndexAt returns
        // picks the matching QScreen directly.
        areas.push_back({screen->geometry(), screen->availableGeometry()});
    }
    // primaryScreen() can be null when there is no screen, which leads to the size-only branch
    // below.
    QScreen* chosen = QGuiApplication::primaryScreen();
    if (const auto index = AnswerWindowGeometry::screenIndexAt(areas, QCursor::pos())) {
        chosen = screens.at(static_cast<qsizetype>(*index));
    }
    if (chosen == nullptr) {
        // With no screen at all only the size is set and the position is left as it is.
        resize(AnswerWindowGeometry::kWidth, AnswerWindowGeometry::kInitialHeight);
        return;
    }
    setGeometry(AnswerWindowGeometry::initialFrame({chosen->geometry(), chosen->availableGeometry()}));
}

void AnswerWindow::closeEvent(QCloseEvent* event) {
    // A close from the window system would only hide the window: it would stay in its owner's
    // list with its timers running. It goes the way of the close button instead.
    if (event->spontaneous() && isSignalConnected(QMetaMethod::fromSignal(&AnswerWindow::closeRequested))) {
        event->ignore();
        emit closeRequested();
        return;
    }
    QWidget::closeEvent(event);
}

void AnswerWindow::mousePressEvent(QMouseEvent* event) {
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
    // The offset keeps the grabbed point under the pointer: a press at (500, 300) on a frame whose
    // top-left is (400, 250) gives (100, 50), so a pointer at (600, 320) moves the frame to (500,
    // 270).
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void AnswerWindow::mouseMoveEvent(QMouseEvent* event) {
    // The button must still be held, so a move after a lost release does not drag the window.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void AnswerWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Any button's release ends the manual drag.
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace brivane::capture
