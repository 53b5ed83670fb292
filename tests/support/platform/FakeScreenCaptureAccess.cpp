/*
 * Each preflight call is counted; after grantAfterDenials(2), the first two calls answer no and
 * the third and later ones yes.
 */
#include "support/FakeScreenCaptureAccess.h"

namespace brivane::test {

bool FakeScreenCaptureAccess::preflight() const {
    ++preflightCount_;
    if (denialsBeforeGrant_ >= 0 && preflightCount_ > denialsBeforeGrant_) {
        granted_ = true;
    }
    return granted_;
}

} // namespace brivane::test
