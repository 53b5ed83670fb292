#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
#include <QScreen>

namespace brivane::capture {

class SelectionOverlay;

// The capture window's content: the frozen picture of the covered screen, the one-line
// instruction, and 0.1 s after it is first shown the selection view on top.
class ScreenPictureView final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSelectionDelayMs = 100;

    ScreenPictureView(QImage frame, QScreen* screen, QWidget* parent = nullptr);

    bool displayOverlay() const noexcept { return selectionView_ != nullptr; }
    bool displayInstructionOverlay() const noexcept { return instructionVisible_; }
    SelectionOverlay* selectionView() const noexcept { return selectionView_; }
    QLabel* instruction() const noexcept { return instruction_; }
    const QImage& frame() const noexcept { return frame_; }

    // The delayed step: creates the selection view (once).
    void showSelectionView();

    // Where the frozen picture is drawn: filling the view, aspect kept, centred.
    static QRectF fillRect(const QSizeF& picture, const QSizeF& view);

  signals:
    void selectionViewShown(brivane::capture::SelectionOverlay* view);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void hideInstruction();

    QImage frame_;
    QPointer<QScreen> screen_;
    QLabel* instruction_;
    SelectionOverlay* selectionView_ = nullptr;
    bool instructionVisible_ = true;
    bool delayStarted_ = false;
};

} // namespace brivane::capture
