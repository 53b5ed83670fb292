#pragma once

#include <QFlags>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <functional>

namespace brivane::app {

// The top-level window of the permission, onboarding, login and log windows: a content size, a
// title bar whose title stays empty, movable by dragging its background, centred on the screen,
// and kept (not freed) when closed unless asked otherwise.
class AppWindow : public QWidget {
    Q_OBJECT
  public:
    enum class Style {
        titled = 0x1,
        closable = 0x2,
        resizable = 0x8,
        fullSizeContentView = 0x8000,
    };
    Q_DECLARE_FLAGS(StyleMask, Style)

    AppWindow(QSize contentSize, StyleMask styleMask, QWidget* parent = nullptr);
    ~AppWindow() override;

    StyleMask styleMask() const noexcept { return styleMask_; }

    // The window's one content view; the window takes it over (an earlier one is freed).
    void setContentView(QWidget* view);
    QWidget* contentView() const noexcept { return contentView_; }

    // Asked when the user closes the window (its close button, the window manager); false keeps
    // it open. Closing from code with close() does not ask.
    void setShouldClose(std::function<bool(AppWindow&)> shouldClose);
    // Closes the window as its close button does: asks shouldClose first. True when it closed.
    bool performClose();

    bool isMovableByWindowBackground() const noexcept { return movableByBackground_; }
    void setMovableByWindowBackground(bool movable) { movableByBackground_ = movable; }

    // Above normal windows (the login window).
    void setFloating(bool floating);
    // Freed when closed, for windows nothing else holds.
    void setReleasedWhenClosed(bool released);

    // Puts the window in the middle of its screen's available area.
    void center();
    // Shows, raises and activates the window.
    void makeKeyAndOrderFront();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    static Qt::WindowFlags windowFlagsFor(StyleMask styleMask);

    StyleMask styleMask_;
    QWidget* contentView_ = nullptr;
    std::function<bool(AppWindow&)> shouldClose_;
    bool movableByBackground_ = true;
    bool dragging_ = false;
    QPoint dragOffset_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppWindow::StyleMask)

} // namespace brivane::app
