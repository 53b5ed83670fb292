#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QTextDocument>

#include "BlockPlacement.h"
#include "markdown/MarkdownRenderer.h"
#include "markdown/MarkdownStreamRenderer.h"
#include "support/TextDocumentDump.h"

namespace brivane::test {

// Streams a text frame by frame and compares the pages after every frame with a one-shot render
// of the text so far: the property every streamed answer must have. The documents' blocks and
// formats are compared after every frame, and where their blocks lie, laid out as the view
// stacks the pages, after every eighth frame and the last.
class StreamComparison {
  public:
    struct Difference {
        qsizetype shown = 0; // characters streamed when the pages first differed
        std::string streamed;
        std::string oneShot;
    };
    struct Result {
        std::optional<Difference> difference;
        size_t mostPages = 1;
    };

    static constexpr qreal kLayoutWidth = 360;

    static std::string oneShotDump(const QString& markdown) {
        QTextDocument document;
        markdown::MarkdownRenderer::render(markdown, document);
        return TextDocumentDump::dump(document).toStdString();
    }

    // `cuts` are where the frames end, in order, on pages of `pageCharacters`.
    static Result stream(const QString& text, const std::vector<qsizetype>& cuts,
                         int pageCharacters = markdown::MarkdownRenderer::kPageChars) {
        QTextDocument document;
        markdown::MarkdownStreamRenderer stream(&document);
        stream.setPageCharacters(pageCharacters);
        Result result;
        qsizetype at = 0;
        size_t frame = 0;
        for (const qsizetype next : cuts) {
            stream.append(QStringView(text).mid(at, next - at));
            stream.flush();
            result.mostPages = std::max(result.mostPages, stream.pages().size());
            at = next;
            // Half of a surrogate pair waits for its other half.
            const QString received = text.left(at);
            const QString shown =
                !received.isEmpty() && received.back().isHighSurrogate() ? received.chopped(1) : received;
            std::string streamed =
                TextDocumentDump::dump(stream.pages(), markdown::MarkdownRenderer::kPageSeamProperty)
                    .toStdString();
            std::string oneShot = oneShotDump(shown);
            if (streamed != oneShot) {
                result.difference = Difference{at, std::move(streamed), std::move(oneShot)};
                break;
            }
            if (++frame % 8 == 0 || next == cuts.back()) {
                QTextDocument oneShotDocument;
                markdown::MarkdownRenderer::render(shown, oneShotDocument);
                const std::string misplaced = firstMisplaced(placeStacked(stream.pages(), kLayoutWidth),
                                                             placeStacked({&oneShotDocument}, kLayoutWidth));
                if (!misplaced.empty()) {
                    result.difference = Difference{at, streamed + "\n" + misplaced, std::move(oneShot)};
                    break;
                }
            }
        }
        return result;
    }

    // The text and its cuts as C++ source, to be kept as a test case.
    static std::string asSource(const QString& text, const std::vector<qsizetype>& cuts) {
        std::string out = "QStringLiteral(\"";
        for (const char c : text.toUtf8().toStdString()) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (c == '\n') {
                out += "\\n";
            } else if (byte < 0x20) {
                out += "\\x" + std::string(1, "0123456789abcdef"[byte >> 4]) + "0123456789abcdef"[byte & 15] +
                       "\"\"";
            } else {
                out += c;
            }
        }
        out += "\"), {";
        for (size_t i = 0; i < cuts.size(); ++i) {
            out += (i == 0 ? "" : ", ") + std::to_string(cuts[i]);
        }
        return out + "}";
    }
};

} // namespace brivane::test
