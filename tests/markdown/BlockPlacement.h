#pragma once

#include <string>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QRectF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace brivane::test {

// Where the blocks (and tables) of an answer lie, top to bottom, when it is laid out: the pixel
// positions a reader sees, to compare pages with a one-shot render.
struct Placed {
    std::string text;
    double top = 0;
    double bottom = 0;
};

// The blocks of `document` outside tables, and its tables, placed `dy` below the content's top;
// the blocks that take no height (joining two pages or two parts of a table) are left out.
inline void place(const QTextDocument& document, double dy, std::vector<Placed>& placed) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    QTextTable* lastTable = nullptr;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() == QTextBlockFormat::FixedHeight && format.lineHeight() < 1) {
            continue;
        }
        if (QTextTable* table = QTextCursor(block).currentTable()) {
            if (table != lastTable) {
                const QRectF rect = layout->frameBoundingRect(table);
                placed.push_back(Placed{"table", dy + rect.top(), dy + rect.bottom()});
                lastTable = table;
            }
            continue;
        }
        const QRectF rect = layout->blockBoundingRect(block);
        placed.push_back(Placed{block.text().left(20).toStdString(), dy + rect.top(), dy + rect.bottom()});
    }
}

// Pages laid out `width` wide without margins and stacked one below the other, as the view
// shows them.
inline std::vector<Placed> placeStacked(const std::vector<QTextDocument*>& pages, qreal width) {
    std::vector<Placed> placed;
    double top = 0;
    for (QTextDocument* page : pages) {
        page->setDocumentMargin(0);
        page->setTextWidth(width);
        place(*page, top, placed);
        top += page->size().height();
    }
    return placed;
}

// The first block placed more than half a pixel away from where `expected` has it, as a
// description; empty when they all lie alike.
inline std::string firstMisplaced(const std::vector<Placed>& placed, const std::vector<Placed>& expected) {
    for (size_t index = 0; index < std::max(placed.size(), expected.size()); ++index) {
        if (index >= placed.size() || index >= expected.size()) {
            return "block " + std::to_string(index) + " is missing on one side";
        }
        const Placed& at = placed[index];
        const Placed& want = expected[index];
        if (at.text != want.text || std::abs(at.top - want.top) > 0.5 ||
            std::abs(at.bottom - want.bottom) > 0.5) {
            return "block " + std::to_string(index) + " \"" + want.text + "\" lies at " +
                   std::to_string(at.top) + ".." + std::to_string(at.bottom) + " instead of " +
                   std::to_string(want.top) + ".." + std::to_string(want.bottom) +
                   (at.text != want.text ? " (text \"" + at.text + "\")" : "");
        }
    }
    return {};
}

} // namespace brivane::test
