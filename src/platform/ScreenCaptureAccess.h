#pragma once

namespace brivane::platform {

// Whether the program may read the screen, and a way to ask for it. On X11 any client can read the
// screen, so access is always granted there (X11ScreenCaptureAccess); a desktop that asks the user
// (a portal) or a test answers otherwise through its own implementation.
class ScreenCaptureAccess {
  public:
    virtual ~ScreenCaptureAccess() = default;

    // Is access granted now, without asking the user.
    virtual bool preflight() const = 0;
    // Asks for access; the answer comes later through preflight().
    virtual void request() = 0;
};

} // namespace brivane::platform
