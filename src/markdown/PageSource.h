#pragma once

class QTextDocument;

namespace brivane::markdown {

// Hands out the pages that the parts of a long table, list or quote and the blocks of a long
// paragraph go on on, while a stream renders them.
class PageSource {
  public:
    virtual ~PageSource() = default;
    // How many characters a page holds before the next part goes on on a new one.
    virtual int pageCharacters() const = 0;
    // A new page right after `page` (the pages that followed it are gone), holding one empty
    // block that becomes the seam.
    virtual QTextDocument* pageAfter(QTextDocument* page) = 0;

  protected:
    PageSource() = default;
    PageSource(const PageSource&) = default;
    PageSource& operator=(const PageSource&) = default;
};

} // namespace brivane::markdown
