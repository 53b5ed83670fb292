#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

namespace brivane::app {

// The top-level window of the permission, onboarding, login and log windows: a fixed content
// size, the window manager's title bar with an empty title, movable by dragging its background,
// centred on the screen, and kept (not freed) when closed unless Qt::WA_DeleteOnClose is set.
class AppWindow : public QWidget {
    Q_OBJECT
  public:
    // The title bar every shell window has. Add Qt::WindowCloseButtonHint for a close button and
    // Qt::WindowStaysOnTopHint to keep the window above others.
    static constexpr Qt::WindowFlags kTitleBar = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // A window without any of the window manager's decoration, for one that must offer no way out
    // but its own (no close, maximise or iconify button any window manager could draw).
    static constexpr Qt::WindowFlags kNoTitleBar = Qt::Window | Qt::FramelessWindowHint;

    AppWindow(QSize contentSize, Qt::WindowFlags flags, QWidget* parent = nullptr);
    ~AppWindow() override;

    // The window's one content view; the window takes it over (an earlier one is freed).
    void setContentView(QWidget* view);
    QWidget* contentView() const noexcept { return contentView_; }

    // While set, a close the user asks for (the title bar, the window manager's Alt+F4) is
    // refused; close() from code still closes.
    void setRefusesUserClose(bool refuses) { refusesUserClose_ = refuses; }

    bool isMovableByWindowBackground() const noexcept { return movableByBackground_; }
    void setMovableByWindowBackground(bool movable) { movableByBackground_ = movable; }

  signals:
    // The user closed the window (not emitted for close() from code, nor for a refused close).
    void closedByUser();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QWidget* contentView_ = nullptr;
    bool refusesUserClose_ = false;
    bool movableByBackground_ = true;
    // The button went down on the background and the pointer has not been dragged yet.
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressPosition_;
    QPoint dragOffset_;
};

} // namespace brivane::app
