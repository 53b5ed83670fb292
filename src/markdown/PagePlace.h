#pragma once

namespace brivane::markdown {

// A place in a stream's pages where writing goes on: `position` on page `page`, and whether the
// block there is fresh (empty and unused, as in a new page or the block Qt keeps after a table).
struct PagePlace {
    int page = 0;
    int position = 0;
    bool fresh = true;
};

} // namespace brivane::markdown
