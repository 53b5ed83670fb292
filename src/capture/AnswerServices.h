#pragma once

#include "capture/AnswerViewModel.h"

namespace brivane::capture {

// The real services of an answer window: the chat client, the analytics event and the backend history.
class AnswerServices {
  public:
    AnswerServices() = delete;
    static AnswerViewModel::Services makeDefault();
};

} // namespace brivane::capture
