#include "markdown/ReferenceDefinitionScan.h"

#include <algorithm>

namespace brivane::markdown {

namespace {

// A line that may hold a link reference definition, also inside quotes and list items.
bool mayDefineReference(std::string_view line) {
    size_t i = 0;
    const auto at = [&](size_t index) { return index < line.size() ? line[index] : '\0'; };
    for (;;) {
        while (at(i) == ' ' || at(i) == '\t') {
            ++i;
        }
        if (at(i) == '>') {
            ++i;
            continue;
        }
        if ((at(i) == '-' || at(i) == '*' || at(i) == '+') && (at(i + 1) == ' ' || at(i + 1) == '\t')) {
            i += 2;
            continue;
        }
        size_t digits = i;
        while (at(digits) >= '0' && at(digits) <= '9') {
            ++digits;
        }
        if (digits > i && (at(digits) == '.' || at(digits) == ')') &&
            (at(digits + 1) == ' ' || at(digits + 1) == '\t')) {
            i = digits + 2;
            continue;
        }
        break;
    }
    return at(i) == '[' && line.find("]:", i + 1) != std::string_view::npos;
}

// A line, maybe not complete yet, whose first character already rules a link reference definition
// out, in a quote or list item or not.
bool cannotDefineReference(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    return i < line.size() && std::string_view("[>-*+0123456789").find(line[i]) == std::string_view::npos;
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
