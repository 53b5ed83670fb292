// The capture half of the window controller: the window that freezes a screen for a selection.
#include "app/ShortcutNames.h"
#include "app/WindowController.h"

#include "capture/ActionBarWindow.h"
#include "capture/ScreenPicture.h"
#include "capture/ScreenPictureView.h"
#include "capture/SelectionOverlay.h"
#include "platform/KeyboardShortcuts.h"
#include "platform/ScreenCapture.h"

#include "brivane/logger/Log.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>

namespace brivane::app {

namespace {

void printLine(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

void WindowController::startCapture() {
    // The capture window itself shows the crosshair (and the selection view its own cursor
    // rules), so a request that is ignored leaves the cursor as the running capture set it.
    if (!captureWindows_.isEmpty()) {
        printLine("The screenshot request is being ignored since the previous one is still in progress.");
        return;
    }
    printLine("showGettingImageWindows call");

    QScreen* screen = platform::ScreenCapture::screenAt(QCursor::pos());
    if (screen == nullptr) {
        logger::log("No screen holds the pointer; the capture ends", logger::Level::error);
        return;
    }

    // The screen the window covers is the one frozen, at its own pixel density.
    capture::ScreenPicture::printScaleFactor(screen->devicePixelRatio());
    const std::optional<QImage> frame = parts_.grabScreen(screen);
    if (!frame || frame->isNull()) {
        logger::log("The screen " + screen->name().toStdString() + " could not be frozen; the capture ends",
                    logger::Level::error);
        return;
    }

    auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("captureWindow"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setCursor(Qt::CrossCursor);
    window->winId();
    if (QWindow* handle = window->windowHandle()) {
        handle->setScreen(screen);
    }
    window->setGeometry(screen->geometry());

    auto* content = new capture::ScreenPictureView(*frame, screen, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    connect(content, &capture::ScreenPictureView::selectionViewShown, this,
            [this](capture::SelectionOverlay* view) { wireSelectionView(view); });

    // Escape also works inside the window, for when the global cancel key could not be grabbed:
    // a full-screen window without a way out would leave the user stuck.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &WindowController::endCapture);

    // A capture window closed by other means (the window manager) still ends the capture, so
    // later requests are not ignored for ever.
    connect(window, &QObject::destroyed, this, [this, window] {
        if (captureWindows_.removeAll(window) > 0 && captureWindows_.isEmpty()) {
            endCapture();
        }
    });

    window->showFullScreen();
    window->raise();
    window->activateWindow();
    parts_.actionBar.setAnchorWindow(window);

    captureWindows_.append(window);
    parts_.shortcuts.setShortcut(app::kCaptureCancelShortcut, QKeySequence(Qt::Key_Escape));
}

void WindowController::wireSelectionView(capture::SelectionOverlay* view) {
    // The newest selection view owns the bar's four actions; its connections end with it.
    capture::ActionBarWindow& bar = parts_.actionBar;
    capture::ActionBarModel* barModel = &bar.model();
    barModel->disconnectActions();
    connect(barModel, &capture::ActionBarModel::explainRequested, view,
            [view] { view->captureSelection(actions::CaptureAction::Explain()); });
    connect(barModel, &capture::ActionBarModel::answerRequested, view,
            [view] { view->captureSelection(actions::CaptureAction::Answer()); });
    connect(barModel, &capture::ActionBarModel::translateRequested, view, [view](const QString& language) {
        view->captureSelection(actions::CaptureAction::Translate(language));
    });
    connect(barModel, &capture::ActionBarModel::rewriteRequested, view, [view](actions::RewriteStyle style) {
        view->captureSelection(actions::CaptureAction::Rewrite(style));
    });

    view->setActionBarSize(bar.size());
    capture::ActionBarWindow* barWindow = &bar;
    connect(view, &capture::SelectionOverlay::actionBarPlacement, barWindow,
            [barWindow](QPointF globalTopLeft) { barWindow->placeAt(globalTopLeft); });
    connect(view, &capture::SelectionOverlay::selectionCaptured, this,
            [this](const QImage& image, const actions::CaptureAction& prompt) {
                showAnswerWindow(image, prompt);
                endCapture();
            });
    connect(view, &capture::SelectionOverlay::captureFailed, this, &WindowController::endCapture);
}

void WindowController::endCapture() {
    parts_.shortcuts.reset(app::kCaptureCancelShortcut);

    // The list is emptied first, so a window's destruction does not end the capture twice.
    const QList<QWidget*> windows = std::exchange(captureWindows_, {});
    for (QWidget* window : windows) {
        window->close(); // released later: this may run inside one of its own handlers
    }

    capture::ActionBarWindow& bar = parts_.actionBar;
    bar.resetState();
    bar.close();
    bar.setAnchorWindow(nullptr);
}

} // namespace brivane::app
