#pragma once

#include "services/ChatError.h"

#include <QString>

namespace brivane::capture {

// The one or two plain lines the answer's error view shows under its fixed text: why the
// request failed, in words a user can act on. The detailed message stays in the log.
class AnswerFailureText {
  public:
    static QString forChatError(const services::ChatError& error);
    // The stream ended normally without any text.
    static QString noAnswer();
    // The answer outgrew what one answer may hold and was cut.
    static QString tooLong();
    // The notice added at the end of an answer that was cut for its size.
    static QString tooLongNotice();
};

} // namespace brivane::capture
