#pragma once

#include <QString>
#include <QStringView>

namespace brivane::services {

// Orders the version texts of an update feed.
//
// A version is split into runs of digits, runs of letters and separators (".", "-", blanks and
// other punctuation). Runs compare in order: digits by number, letters lexically; a number beats a
// letter run or a separator, and a separator beats a letter run, so 1.0.1 > 1.0b1. When one
// version runs out first, the first further run that matters decides: letters make the longer one
// a pre-release (1.0 > 1.0b1), a number makes it newer (1.0.1 > 1.0). Zeros and separators alone
// add nothing, so 1.0 and 1.0.0 are the same version.
class VersionComparator {
  public:
    // Negative when a is older than b, zero when they are the same, positive when a is newer.
    static int compare(QStringView a, QStringView b);
};

} // namespace brivane::services
