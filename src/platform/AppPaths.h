#pragma once

#include <QString>

namespace brivane::platform {

// Where the program keeps its files.
class AppPaths {
  public:
    // $XDG_DATA_HOME/Brivane/Documents (default ~/.local/share/Brivane/Documents): the log folder
    // "logs" and the log archive live here.
    static QString documentsDirectory();
};

} // namespace brivane::platform
