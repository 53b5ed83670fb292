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
    // Pages shown one below the other, as one document: every page after the first begins with
    // an empty block that only carries its first part and is left out when it is one.
    static QString dump(const std::vector<QTextDocument*>& pages);
};

} // namespace brivane::test
