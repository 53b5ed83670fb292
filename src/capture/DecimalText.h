#pragma once

#include <string>

namespace brivane::capture {

// A double as the shortest text that reads back to it, always with a fraction: 2 -> "2.0",
// 300.5 -> "300.5". Used for the developer traces on standard output.
class DecimalText {
  public:
    static std::string of(double value);
};

} // namespace brivane::capture
