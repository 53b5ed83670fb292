/*
 * Turns one or more QTextDocuments into text that can be compared line by line. Each kept block
 * gets a header line with its ordinal, table cell, list item and formats, followed by one indented
 * line per text fragment. Tables and lists are numbered in the order they are first met, and their
 * own formats are printed only at that first meeting, so the text never depends on object
 * addresses.
 */
#include "support/TextDocumentDump.h"

#include <map>

#include <QDebug>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextList>
#include <QTextTable>

namespace brivane::test {

namespace {

// Lists every property as hex id=value; properties() is a map ordered by id, so equal formats give
// equal text.
QString describe(const QTextFormat& format) {
    QString out;
    QDebug debug(&out);
    debug.nospace();
    const auto properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() == QTextFormat::ObjectIndex) {
            continue; // object identity is described separately
        }
        debug << Qt::hex << it.key() << Qt::dec << '=' << it.value() << ' ';
    }
    return out;
}

} // namespace

QString TextDocumentDump::dump(const QTextDocument& document) {
    // A single page with a seam property of -1 skips no block.
    return dump(std::vector<QTextDocument*>{const_cast<QTextDocument*>(&document)}, -1);
}

QString TextDocumentDump::dump(const std::vector<QTextDocument*>& pages, int seamProperty) {
    QString out;
    std::map<const void*, int> lists;
    std::map<const void*, int> tables;
    int index = 0;
    for (size_t page = 0; page < pages.size(); ++page) {
        for (QTextBlock block = pages[page]->begin(); block.isValid(); block = block.next()) {
            if (seamProperty >= 0 && block.blockFormat().hasProperty(seamProperty)) {
                continue;
            }
            out += QStringLiteral("block %1").arg(index);
            QTextCursor cursor(block);
            if (QTextTable* table = cursor.currentTable()) {
                // emplace keeps the existing number for a table seen before: the first table gets
                // 0 and the second 1, and added is true only on first sight.
                const auto [it, added] = tables.emplace(table, static_cast<int>(tables.size()));
                const QTextTableCell cell = table->cellAt(block.position());
                out +=
                    QStringLiteral(" table %1 cell %2,%3").arg(it->second).arg(cell.row()).arg(cell.column());
                if (added) {
                    out += QStringLiteral(" tableformat{%1} size %2x%3")
                               .arg(describe(table->format()))
                               .arg(table->rows())
                               .arg(table->columns());
                }
            }
            if (QTextList* list = block.textList()) {
                const auto [it, added] = lists.emplace(list, static_cast<int>(lists.size()));
                out += QStringLiteral(" list %1 item %2").arg(it->second).arg(list->itemNumber(block));
                if (added) {
                    out += QStringLiteral(" listformat{%1}").arg(describe(list->format()));
                }
            }
            out += QStringLiteral(" block{%1} blockchar{%2}\n")
                       .arg(describe(block.blockFormat()), describe(block.charFormat()));
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                const QTextFragment part = fragment.fragment();
                out += QStringLiteral("  \"%1\" {%2}\n").arg(part.text(), describe(part.charFormat()));
            }
            // Only printed blocks are counted, so numbering stays continuous across the seam
            // blocks that are left out.
            ++index;
        }
    }
    return out;
}

} // namespace brivane::test
