#pragma once

#include <QString>

namespace brivane::services {

// Keys and tokens go into request headers: a line break in one would start a header of its own
// (or a request), so only one line of printable ASCII without blanks may be sent.
class HeaderValue {
  public:
    static bool isSendable(const QString& value);
};

} // namespace brivane::services
