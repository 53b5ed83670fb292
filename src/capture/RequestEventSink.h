#pragma once

#include "actions/CaptureAction.h"

namespace brivane::capture {

// Counts one answer request (the usage-analytics event of the action).
class RequestEventSink {
  public:
    virtual ~RequestEventSink() = default;
    virtual void logEvent(const actions::CaptureAction& prompt) = 0;
};

} // namespace brivane::capture
