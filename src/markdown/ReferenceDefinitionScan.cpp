#include "markdown/ReferenceDefinitionScan.h"

#include <algorithm>
#include <utility>

namespace brivane::markdown {

namespace {

// Where the content of a line begins after the markers of the quotes and list items it is in;
// npos when the line ends before that is known (it may still hold more markers).
size_t contentStart(std::string_view line) {
    size_t i = 0;
    const auto at = [&](size_t index) { return index < line.size() ? line[index] : '\0'; };
    for (;;) {
        while (at(i) == ' ' || at(i) == '\t') {
            ++i;
        }
        if (i >= line.size()) {
            return std::string_view::npos;
        }
        if (at(i) == '>') {
            ++i;
            continue;
        }
        if (at(i) == '-' || at(i) == '*' || at(i) == '+') {
            if (i + 1 >= line.size()) {
                return std::string_view::npos;
            }
            if (at(i + 1) == ' ' || at(i + 1) == '\t') {
                i += 2;
                continue;
            }
            return i;
        }
        size_t digits = i;
        while (digits < line.size() && digits - i < 10 && at(digits) >= '0' && at(digits) <= '9') {
            ++digits;
        }
        // A list item's number has at most nine digits.
        if (digits > i && digits - i < 10) {
            if (digits + 1 >= line.size()) {
                return std::string_view::npos;
            }
            if ((at(digits) == '.' || at(digits) == ')') &&
                (at(digits + 1) == ' ' || at(digits + 1) == '\t')) {
                i = digits + 2;
                continue;
            }
        }
        return i;
    }
}

// A complete line that may hold a link reference definition, also inside quotes and list items.
bool mayDefineReference(std::string_view line) {
    const size_t start = contentStart(line);
    return start != std::string_view::npos && line[start] == '[' &&
           line.find("]:", start + 1) != std::string_view::npos;
}

// How a label's text goes on in `text`: closed by its first unescaped ']', which defines a reference
// when ':' follows it, or still open.
enum class LabelEnd { Open, Closed, Defines };

LabelEnd labelEndIn(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == ']') {
            return i + 1 < text.size() && text[i + 1] == ':' ? LabelEnd::Defines : LabelEnd::Closed;
        }
    }
    return LabelEnd::Open;
}

// A label holds at most 999 characters, so no more than this many bytes of UTF-8.
constexpr qsizetype kMaxLabelBytes = 4 * 999;

// Where the line that begins at `start` ends (its line end excluded), and where the next begins;
// npos for both while the line may still go on ('\r' as the last byte may be the first of "\r\n").
std::pair<size_t, size_t> lineEnd(std::string_view text, size_t from) {
    const size_t end = text.find_first_of("\r\n", from);
    if (end == std::string_view::npos || (text[end] == '\r' && end + 1 == text.size())) {
        return {std::string_view::npos, std::string_view::npos};
    }
    return {end, text[end] == '\r' && text[end + 1] == '\n' ? end + 2 : end + 1};
}

} // namespace

bool ReferenceDefinitionScan::findsIn(std::string_view text) {
    size_t start = static_cast<size_t>(scannedBytes_);
    while (start < text.size()) {
        const auto [end, next] = lineEnd(text, std::max(start, static_cast<size_t>(lineSearchedBytes_)));
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        const size_t content = contentStart(line);
        if (openLabelBytes_ >= 0) {
            // The label begun before goes on in this line, unless the line is blank.
            const bool blank = line.find_first_not_of(" \t>") == std::string_view::npos;
            const std::string_view rest =
                blank ? std::string_view()
                      : line.substr(content == std::string_view::npos ? 0 : content,
                                    static_cast<size_t>(kMaxLabelBytes - openLabelBytes_));
            const LabelEnd labelEnd = labelEndIn(rest);
            if (labelEnd == LabelEnd::Defines) {
                return true;
            }
            if (end != std::string_view::npos) {
                openLabelBytes_ =
                    labelEnd == LabelEnd::Open && !rest.empty() &&
                            openLabelBytes_ + static_cast<qsizetype>(rest.size()) < kMaxLabelBytes
                        ? openLabelBytes_ + static_cast<qsizetype>(rest.size()) + 1
                        : -1;
            }
        } else if (mayDefineReference(line)) {
            return true;
        } else if (end != std::string_view::npos && content != std::string_view::npos &&
                   line[content] == '[' && labelEndIn(line.substr(content + 1)) == LabelEnd::Open) {
            openLabelBytes_ = static_cast<qsizetype>(line.size() - content);
        }
        if (end == std::string_view::npos) {
            // A long last line is not searched again from its start for its end ('\r' at the end
            // is looked at again: a '\n' may follow).
            lineSearchedBytes_ = static_cast<qsizetype>(text.size()) - (text.back() == '\r' ? 1 : 0);
            return false;
        }
        start = next;
        scannedBytes_ = static_cast<qsizetype>(start);
    }
    return false;
}

} // namespace brivane::markdown
