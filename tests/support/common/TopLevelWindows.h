#pragma once

#include <QString>

class QWidget;

namespace brivane::test {

// The program's top-level windows as the user sees them, for tests of windows the program opens by
// itself (messages, dialogs).
class TopLevelWindows {
  public:
    // The visible top-level window titled `title`, or null.
    static QWidget* openTitled(const QString& title);
};

} // namespace brivane::test
