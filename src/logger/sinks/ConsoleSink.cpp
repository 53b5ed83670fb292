#include "brivane/logger/sinks/ConsoleSink.h"

#include "brivane/logger/LinePrefix.h"
#include "detail/Utf8Text.h"

namespace brivane::logger {

namespace {

// A message may carry text from outside (a service's answer, a file name): on a terminal, a control
// character could set its title, clear it or move the cursor over lines written before. Each one
// but tab and line feed is written as a blank; bytes that are not UTF-8 (a lone C1 byte among
// them) become U+FFFD first.
void appendForTerminal(std::string& line, std::string_view message) {
    const std::size_t begin = line.size();
    detail::Utf8Text::appendRepaired(line, message);
    std::size_t out = begin;
    for (std::size_t in = begin; in < line.size(); ++in) {
        const auto byte = static_cast<unsigned char>(line[in]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
            line[out++] = ' ';
        } else if (byte == 0xC2 && in + 1 < line.size() && static_cast<unsigned char>(line[in + 1]) <= 0x9F) {
            line[out++] = ' '; // U+0080 to U+009F, the C1 controls
            ++in;
        } else {
            line[out++] = line[in];
        }
    }
    line.resize(out);
}

} // namespace

void ConsoleSink::log(const std::string& message, Level level) {
    std::string line = linePrefix(level);
    line.reserve(line.size() + message.size() + 2);
    line.append(" ");
    appendForTerminal(line, message);
    line.append("\n");
    std::fwrite(line.data(), 1, line.size(), out_);
}

void ConsoleSink::flush() {
    std::fflush(out_);
}

} // namespace brivane::logger
