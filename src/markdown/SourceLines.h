#pragma once

#include <string_view>
#include <vector>

namespace brivane::markdown {

// Where each line of a text begins, lines counted from 1 as the parser counts them. A last line
// without its line end is not complete.
class SourceLines {
  public:
    explicit SourceLines(std::string_view text);

    // Lines that end with a line end.
    int complete() const;
    // Lines in all: the complete ones and the one after them, which may be empty.
    int count() const;
    // Where line `line` begins, and where it ends (its line end included). Lines after the last
    // are taken as the last; a line before the first is a caller's fault.
    size_t start(int line) const;
    size_t end(int line) const;

  private:
    std::vector<size_t> starts_;
    size_t size_;
};

} // namespace brivane::markdown
