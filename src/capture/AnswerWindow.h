#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>

namespace brivane::capture {

// The frameless window of one answer: stays above other windows without taking the focus from the
// application the user works in, moves by dragging its background, resizes from its corner, and
// opens at the top right of the screen under the pointer.
class AnswerWindow final : public QWidget {
    Q_OBJECT

  public:
    using ContentBuilder = std::function<QWidget*(AnswerWindow* window)>;

    // Builds the content with the new window, places the window and shows it.
    explicit AnswerWindow(const ContentBuilder& content);
    ~AnswerWindow() override;

    QWidget* content() const noexcept { return content_; }

    // Moves the window to its opening place on the screen under the pointer (the primary screen
    // when the pointer is on none).
    void placeOnPointerScreen();

  signals:
    // The window manager asked to close the window (Alt+F4, a taskbar's close). While anyone
    // listens, the window stays until its owner closes it, as after its own close button.
    void closeRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QWidget* content_ = nullptr;
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace brivane::capture
