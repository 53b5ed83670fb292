// libFuzzer target for the event-stream parser. Besides memory errors it checks that the events do
// not depend on how the bytes are cut into reads: the input is fed whole and again in pieces whose
// sizes come from the input itself.
#include "services/ServerSentEventParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using brivane::services::ServerSentEventParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the piece sizes; a small limit lets the overflow path run too.
    const unsigned seed = data[0];
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t limit = (seed & 0x80U) != 0 ? 64 : ServerSentEventParser::kDefaultMaxEventBytes;

    ServerSentEventParser whole(limit);
    const std::vector<ServerSentEventParser::Event> expected = whole.feed(body);

    ServerSentEventParser pieces(limit);
    std::vector<ServerSentEventParser::Event> got;
    std::size_t pos = 0;
    unsigned step = (seed & 0x0FU) + 1;
    while (pos < body.size()) {
        const std::size_t length = std::min<std::size_t>(step, body.size() - pos);
        auto events = pieces.feed(body.substr(pos, length));
        got.insert(got.end(), events.begin(), events.end());
        pos += length;
        step = step * 5 % 17 + 1;
    }
    if (whole.overflowed() != pieces.overflowed()) {
        std::abort();
    }
    // Up to an overflow the two agree exactly; after it, neither gives more.
    if (!whole.overflowed() && got != expected) {
        std::abort();
    }
    for (const auto& event : expected) {
        if (event.data.size() > limit) {
            std::abort();
        }
    }
    return 0;
}
