#include "markdown/ReferenceDefinitionScan.h"

#include <algorithm>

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

// A line, maybe not complete yet, whose content already rules a link reference definition out:
// it does not begin with '['.
bool cannotDefineReference(std::string_view line) {
    const size_t start = contentStart(line);
    return start != std::string_view::npos && line[start] != '[';
}

} // namespace

bool ReferenceDefinitionScan::findsIn(std::string_view text) {
    size_t start = static_cast<size_t>(scannedBytes_);
    while (start < text.size()) {
        const size_t end = text.find('\n', std::max(start, static_cast<size_t>(lineSearchedBytes_)));
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos && cannotDefineReference(line)) {
            // A long last line is not searched again from its start for every piece.
            lineSearchedBytes_ = static_cast<qsizetype>(text.size());
            return false;
        }
        if (mayDefineReference(line)) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        start = end + 1;
        scannedBytes_ = static_cast<qsizetype>(start);
    }
    return false;
}

} // namespace brivane::markdown
