#pragma once

#include <string_view>

#include <QtGlobal>

namespace brivane::markdown {

// Looks through a growing text, line by line and each line once, for a link reference
// definition: one can turn text anywhere before it into a link, also inside quotes and list items.
// Its label may run over several lines ("[the" and "docs]: https://…"), so a line that begins a
// label and does not close it is followed into the lines after it.
class ReferenceDefinitionScan {
  public:
    // Whether `text`, which holds the text looked at before and more, has a line that may
    // define a reference. The incomplete last line is looked at again once it is complete.
    bool findsIn(std::string_view text);

  private:
    qsizetype scannedBytes_ = 0;
    qsizetype lineSearchedBytes_ = 0; // how far the incomplete last line was searched for its end
    qsizetype openLabelBytes_ = -1;   // bytes of a label begun on an earlier line and not closed; -1: none
};

} // namespace brivane::markdown
