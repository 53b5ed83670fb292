#pragma once

#include "app/ShortcutRecorderModel.h"

#include <QLineEdit>
#include <QPointer>

namespace brivane::app {

// The field that records the capture shortcut: a click (or Space or Enter) starts a recording,
// which takes every key until it ends, so that keys the desktop or another program has bound
// reach it too; the recording's rules live in ShortcutRecorderModel.
class ShortcutRecorder final : public QLineEdit {
    Q_OBJECT
  public:
    explicit ShortcutRecorder(ShortcutRecorderModel* model, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    ShortcutRecorderModel* model() const noexcept { return model_; }

    QSize sizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void showRecording(bool recording);
    void cancelRecording();

    // Not owned: the model lives in the tab's view model and may go first while the tab closes.
    QPointer<ShortcutRecorderModel> model_;
    bool grabbing_ = false;
};

} // namespace brivane::app
