#include "markdown/SourceLines.h"

#include <algorithm>

#include <QtGlobal>

namespace brivane::markdown {

SourceLines::SourceLines(std::string_view text) : starts_{0}, size_(text.size()) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] != '\n')) {
            starts_.push_back(i + 1);
        }
    }
}

int SourceLines::complete() const {
    return static_cast<int>(starts_.size()) - 1;
}

int SourceLines::count() const {
    return static_cast<int>(starts_.size());
}

size_t SourceLines::start(int line) const {
    // The parser gives line 0 to blocks it split off without a line of their own: reading before
    // the first line start would read outside the text.
    Q_ASSERT(line >= 1);
    return starts_[static_cast<size_t>(std::clamp(line, 1, count()) - 1)];
}

size_t SourceLines::end(int line) const {
    return line >= 1 && line < count() ? starts_[static_cast<size_t>(line)] : size_;
}

} // namespace brivane::markdown
