/*
 * Breaks header and body text into lines from cached per-character advances instead of shaping.
 * Each Face holds one font's metrics, a full table for code points below 256 and a hash for the
 * rest filled on demand. wrap walks the text once, breaking at line feeds, after runs of spaces,
 * or mid-word when a line has no space. shownBody caps a body to the row's height budget and adds
 * a note of what is cut, and rowHeight sums the same lines the delegate paints.
 */
#include "app/LogRecordLayout.h"

#include <algorithm>
#include <cmath>

namespace brivane::app {

namespace {

// Summed advances leave out kerning; a little room keeps a drawn line inside the row.
constexpr qreal kSlack = 3.0;

// A valid surrogate pair is read as one code point of 2 units; an unpaired surrogate counts as a
// single unit.
char32_t codeAt(QStringView text, qsizetype i, qsizetype& units) {
    const QChar unit = text.at(i);
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(unit, text.at(i + 1));
    }
    units = 1;
    return unit.unicode();
}

} // namespace

LogRecordLayout::Face::Face(const QFont& f) : font(f), metrics(f), lineHeight(metrics.lineSpacing()) {
    for (int c = 0; c < 256; ++c) {
        // Control characters get no width; tab then gets four spaces' width.
        latin[static_cast<std::size_t>(c)] = c < 0x20 ? 0.0 : metrics.horizontalAdvance(QChar(c));
    }
    latin[static_cast<std::size_t>('\t')] = metrics.horizontalAdvance(QLatin1Char(' ')) * 4;
}

qreal LogRecordLayout::Face::advance(char32_t c) const {
    if (c < 256) {
        return latin[c];
    }
    // others is mutable so this const lookup can cache measurements; each Face has its own cache.
    auto found = others.constFind(c);
    if (found != others.constEnd()) {
        return *found;
    }
    const qreal width = metrics.horizontalAdvance(QString::fromUcs4(&c, 1));
    others.insert(c, width);
    return width;
}

namespace {

QFont italic(QFont font) {
    font.setItalic(true);
    return font;
}

} // namespace

LogRecordLayout::LogRecordLayout(const QFont& headerFont, const QFont& bodyFont)
    : header_(headerFont), body_(bodyFont), note_(italic(bodyFont)) {}

qreal LogRecordLayout::textWidth(int rowWidth) noexcept {
    // At least one pixel: a 10-pixel row gives 10 - 12 - 3 = -5, so 1 is used.
    return std::max<qreal>(1.0, rowWidth - 2 * kPadding - kSlack);
}

std::vector<LogRecordLayout::Line> LogRecordLayout::headerLines(const QString& header, qreal width) const {
    return wrap(header_, header, width);
}

namespace {

QStringView withoutClosingLineFeed(const QString& body) {
    QStringView text(body);
    if (text.endsWith(QLatin1Char('\n'))) {
        // Only one closing line feed is dropped: a body ending "a\n\n" keeps an empty last line.
        text.chop(1);
    }
    return text;
}

} // namespace

std::vector<LogRecordLayout::Line> LogRecordLayout::bodyLines(const QString& body, qreal width) const {
    return wrap(body_, withoutClosingLineFeed(body), width);
}

LogRecordLayout::Body LogRecordLayout::shownBody(const QString& body, qreal width,
                                                 std::size_t headerLineCount) const {
    const QStringView text = withoutClosingLineFeed(body);
    // With one 20-pixel header line, room is 30000 - 12 - 10 - 20 = 29958; a 15-pixel body line
    // then allows floor 1997 lines, and never fewer than 2.
    const qreal room = kMaxRowHeight - 2 * kPadding - kSpacing - headerLineCount * header_.lineHeight;
    const auto maxLines = static_cast<std::size_t>(std::max(2.0, std::floor(room / body_.lineHeight)));
    // Wrapping stops one line past the limit: that line only shows the body overflows, without
    // wrapping the rest of a long body.
    Body shown{wrap(body_, text, width, maxLines + 1), 0, {}, {}};
    if (shown.lines.size() > maxLines) {
        // The last lines' room goes to the note, as many lines as it takes at this width; its figure
        // is at most the body's length, so the note shown is never longer than the one measured.
        const std::size_t noteRoom = wrap(note_, hiddenNote(text.size()), width).size();
        // noteRoom is measured with the body's full length; at least one body line stays even when
        // the note would fill the room.
        shown.lines.resize(maxLines > noteRoom ? maxLines - noteRoom : 1);
        const Line& last = shown.lines.back();
        // Counts UTF-16 units from the end of the last kept line to the end of the text, closing
        // line feed excluded.
        shown.hiddenCharacters = text.size() - (last.start + last.length);
        shown.note = hiddenNote(shown.hiddenCharacters);
        shown.noteLines = wrap(note_, shown.note, width);
    }
    return shown;
}

QString LogRecordLayout::hiddenNote(qsizetype hiddenCharacters) {
    return QCoreApplication::translate(
               "LogRecordLayout",
               "… %L1 more characters of this record are not shown; Ctrl+C copies it whole.")
        .arg(hiddenCharacters);
}

int LogRecordLayout::rowHeight(const QString& header, const QString& body, int rowWidth) const {
    const qreal width = textWidth(rowWidth);
    const std::size_t headerCount = headerLines(header, width).size();
    const Body shown = shownBody(body, width, headerCount);
    const std::size_t bodyCount = shown.lines.size() + shown.noteLines.size();
    // Same terms as paint's advance of top, rounded up so the last line is not clipped.
    const qreal height =
        2 * kPadding + headerCount * header_.lineHeight + kSpacing + bodyCount * body_.lineHeight;
    return static_cast<int>(std::ceil(height));
}

std::vector<LogRecordLayout::Line> LogRecordLayout::wrap(const Face& face, QStringView text, qreal width,
                                                         std::size_t maxLines) {
    std::vector<Line> lines;
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    qreal lineWidth = 0;
    // The last place after a run of spaces where the line may break, and the width up to it.
    qsizetype breakAt = -1;
    qsizetype i = 0;
    while (i < size) {
        const QChar unit = text.at(i);
        // Checked before each character, so text past the limit is not scanned at all.
        if (lines.size() >= maxLines) {
            return lines;
        }
        // A line feed ends a line without being part of it; consecutive line feeds give empty
        // lines.
        if (unit == QLatin1Char('\n')) {
            lines.push_back({lineStart, i - lineStart});
            lineStart = i + 1;
            lineWidth = 0;
            breakAt = -1;
            i = lineStart;
            continue;
        }
        qsizetype units = 1;
        const qreal advance = face.advance(codeAt(text, i, units));
        if (unit == QLatin1Char(' ')) {
            // Spaces hang at the end of a line and never push it over.
            lineWidth += advance;
            i += units;
            breakAt = i;
            continue;
        }
        // i > lineStart keeps a character wider than the whole width on a line of its own instead
        // of breaking before it again.
        if (lineWidth + advance > width && i > lineStart) {
            // With no space on this line the word is cut just before the overflowing character.
            const qsizetype cut = breakAt > lineStart ? breakAt : i;
            lines.push_back({lineStart, cut - lineStart});
            lineStart = cut;
            breakAt = -1;
            lineWidth = 0;
            // The new line's width is rebuilt from the characters carried over from the cut up to
            // i; the loop reuses units, so it is recomputed for the current character next.
            for (qsizetype j = lineStart; j < i; j += units) {
                lineWidth += face.advance(codeAt(text, j, units));
            }
            units = 1;
            codeAt(text, i, units);
        }
        lineWidth += advance;
        i += units;
    }
    // The last line goes in unless the limit was reached; empty text still gives one empty line.
    if (lines.size() < maxLines) {
        lines.push_back({lineStart, size - lineStart});
    }
    return lines;
}

} // namespace brivane::app
