#pragma once

#include "capture/ActionBarModel.h"
#include "ui/GlowModel.h"

#include <QPointF>
#include <QWidget>

namespace brivane::capture {

class ActionBar;

// The action bar: one small frameless tool window that floats above the capture window, never
// takes the focus, and is reused for every capture. The current selection view receives its four
// action signals and places it; the window controller resets and closes it when a capture ends.
class ActionBarWindow final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 45;

    ActionBarWindow();
    ~ActionBarWindow() override;

    ActionBarModel& model() const noexcept { return *model_; }
    ui::GlowModel& glowModel() const noexcept { return *glowModel_; }
    ActionBar* view() const noexcept { return view_; }

    // Closes an open sheet and stops the glow's timers; the action receivers stay.
    void resetState();

    // Moves the bar's top-left corner to a global point and brings it to the front.
    void placeAt(QPointF globalTopLeft);

    // The window the bar floats above (the capture window of the running capture).
    void setAnchorWindow(QWidget* window);

  private:
    void setupContent();

    ActionBarModel* model_;
    ui::GlowModel* glowModel_;
    ActionBar* view_ = nullptr;
};

} // namespace brivane::capture
