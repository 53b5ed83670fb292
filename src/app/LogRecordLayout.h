#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <array>
#include <vector>

namespace brivane::app {

// Where the log window breaks a record's header and body into lines for a given width.
//
// A ring holds some hundred thousand records and a list of rows of different heights asks for
// every row's height when it lays out, so the breaks come from a table of character advances
// (greedy, at spaces; a word wider than the line is cut) instead of shaping each text. The rows
// are painted line by line from the same breaks, so what is measured is what is drawn.
class LogRecordLayout final {
  public:
    struct Line {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    static constexpr int kPadding = 6;
    // Between the header and the body.
    static constexpr int kSpacing = 10;
    // The tallest row drawn: painting stops working some 32,000 pixels into a widget, so a taller
    // record shows its first lines and a note of how much more it holds.
    static constexpr int kMaxRowHeight = 30000;

    // The body as a row shows it: its lines, cut where the row would pass kMaxRowHeight, how many
    // characters of the body the cut leaves out (0 when it shows whole), and then the note that says
    // so, wrapped to the row like the body (no note when the body shows whole).
    struct Body {
        std::vector<Line> lines;
        qsizetype hiddenCharacters = 0;
        QString note;
        std::vector<Line> noteLines;
    };

    LogRecordLayout(const QFont& headerFont, const QFont& bodyFont);

    const QFont& headerFont() const noexcept { return header_.font; }
    const QFont& bodyFont() const noexcept { return body_.font; }
    // The body font in italics, for the note of a cut record.
    const QFont& noteFont() const noexcept { return note_.font; }
    qreal headerLineHeight() const noexcept { return header_.lineHeight; }
    qreal bodyLineHeight() const noexcept { return body_.lineHeight; }

    // The lines of the header (a single line feed breaks too) within `width` pixels.
    std::vector<Line> headerLines(const QString& header, qreal width) const;
    // The lines of the body as it is: every inner line feed starts a line; the closing line feed
    // makes no empty line of its own.
    std::vector<Line> bodyLines(const QString& body, qreal width) const;
    // The body's lines below a header of `headerLineCount` lines, cut to fit kMaxRowHeight with the
    // note's lines.
    Body shownBody(const QString& body, qreal width, std::size_t headerLineCount) const;
    // "… 3,104,512 more characters of this record are not shown; Ctrl+C copies it whole."
    static QString hiddenNote(qsizetype hiddenCharacters);

    // The whole row's height (padding, header, spacing, body and a note of what is cut) at a row
    // width of `rowWidth`.
    int rowHeight(const QString& header, const QString& body, int rowWidth) const;
    // The text width inside a row of `rowWidth` pixels.
    static qreal textWidth(int rowWidth) noexcept;

  private:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
        qreal lineHeight = 0;
        std::array<qreal, 256> latin{};
        mutable QHash<char32_t, qreal> others;

        explicit Face(const QFont& f);
        qreal advance(char32_t c) const;
    };

    // Stops after `maxLines` lines.
    static std::vector<Line> wrap(const Face& face, QStringView text, qreal width,
                                  std::size_t maxLines = SIZE_MAX);

    Face header_;
    Face body_;
    Face note_;
};

} // namespace brivane::app
