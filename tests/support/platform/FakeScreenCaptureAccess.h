#pragma once

#include "platform/ScreenCaptureAccess.h"

namespace brivane::test {

// Screen-capture access that a test grants or withholds, counting what the program asked.
class FakeScreenCaptureAccess final : public platform::ScreenCaptureAccess {
  public:
    bool preflight() const override;
    void request() override { ++requestCount_; }

    // Granted from now on.
    void setGranted(bool granted) { granted_ = granted; }
    // Granted once this many checks have answered no (the next check answers yes).
    void grantAfterDenials(int denials) { denialsBeforeGrant_ = denials; }

    int preflightCount() const noexcept { return preflightCount_; }
    int requestCount() const noexcept { return requestCount_; }

  private:
    mutable int preflightCount_ = 0;
    int requestCount_ = 0;
    mutable bool granted_ = false;
    int denialsBeforeGrant_ = -1;
};

} // namespace brivane::test
