#pragma once

class QWidget;

namespace brivane::ui {

// Where the program's top-level windows go and how one is brought forward: the one place that
// shows, raises and activates a window, so every window comes forward the same way.
class WindowPlacement {
  public:
    WindowPlacement() = delete;

    // Puts the window in the middle of its screen's available area (the primary screen when it
    // has none yet).
    static void center(QWidget& window);
    // Shows the window, puts it above the program's other windows and gives it the keyboard.
    static void bringForward(QWidget& window);
    // Raises every visible window of the program and activates the first one (menus and tips
    // excepted): the program comes to the front as a whole.
    static void bringProgramForward();
};

} // namespace brivane::ui
