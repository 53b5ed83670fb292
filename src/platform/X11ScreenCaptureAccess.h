#pragma once

#include "platform/ScreenCaptureAccess.h"

namespace brivane::platform {

// X11 lets every client read the screen: access is granted and there is nothing to ask.
class X11ScreenCaptureAccess final : public ScreenCaptureAccess {
  public:
    bool preflight() const override { return true; }
    void request() override {}
};

} // namespace brivane::platform
