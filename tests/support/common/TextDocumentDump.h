#pragma once

#include <vector>

#include <QString>

class QTextDocument;

namespace brivane::test {

// A line-per-block description of a document: text, block and character formats, list
// membership and table cells. Two documents with the same dump look and behave the same.
class TextDocumentDump {
  public:
    static QString dump(const QTextDocument& document);
    // Pages shown one below the other, as one document: blocks whose format holds
    // `seamProperty` only join two pages and are left out.
    static QString dump(const std::vector<QTextDocument*>& pages, int seamProperty);
};

} // namespace brivane::test
