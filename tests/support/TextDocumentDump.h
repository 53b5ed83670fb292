#pragma once

#include <QString>

class QTextDocument;

namespace brivane::test {

// A line-per-block description of a document: text, block and character formats, list
// membership and table cells. Two documents with the same dump look and behave the same.
class TextDocumentDump {
  public:
    static QString dump(const QTextDocument& document);
};

} // namespace brivane::test
