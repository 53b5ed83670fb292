#pragma once

#include "capture/ActionBarModel.h"
#include "ui/GlowModel.h"

#include <QPointF>
#include <QWidget>

namespace brivane::capture {

class ActionBar;

// The action bar: one small frameless tool window that floats above the capture window, never
// takes the focus, and is reused for every capture. The current selection view fills its four
// handler slots and places it; the window controller resets and closes it when a capture ends.
class ActionBarWindow final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 45;

    // The one bar of the program, made on first use (main thread).
    static ActionBarWindow& shared();

    ActionBarWindow();
    ~ActionBarWindow() override;

    ActionBarModel& model() const noexcept { return *model_; }
    ui::GlowModel& glowModel() const noexcept { return *vmGlow_; }
    ActionBar* view() const noexcept { return view_; }

    // The four handler slots: Explain, Answer, Translate (language text), Rewrite (tone).
    void setButton1ClickHandler(std::function<void()> handler) { model_->setButton1ClickHandler(std::move(handler)); }
    void setButton2ClickHandler(std::function<void()> handler) { model_->setButton2ClickHandler(std::move(handler)); }
    void setButton3ClickHandler(std::function<void(const QString&)> handler) {
        model_->setButton3ClickHandler(std::move(handler));
    }
    void setButton4ClickHandler(std::function<void(actions::RewriteStyle)> handler) {
        model_->setButton4ClickHandler(std::move(handler));
    }

    // Closes an open sheet and stops the glow's timers; the handler slots stay.
    void resetState();

    // Moves the bar's top-left corner to a global point and brings it to the front.
    void placeAt(QPointF globalTopLeft);

    // The window the bar floats above (the capture window of the running capture).
    void setAnchorWindow(QWidget* window);

  private:
    void setupContent();

    ActionBarModel* model_;
    ui::GlowModel* vmGlow_;
    ActionBar* view_ = nullptr;
};

} // namespace brivane::capture
