#include "brivane/logger/LogFileRecords.h"

#include "detail/RegularFile.h"
#include "detail/Utf8Text.h"

#include <algorithm>
#include <numeric>

namespace brivane::logger {

namespace {

constexpr std::string_view kMarker = "[Selvo-Logger]";
// Record positions are kept in 32 bits; a text larger than this keeps its end.
constexpr std::uintmax_t kMaxTextBytes = UINT32_MAX;

std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead >> 5) == 0x6) {
        return 2;
    }
    if ((lead >> 4) == 0xE) {
        return 3;
    }
    if ((lead >> 3) == 0x1E) {
        return 4;
    }
    return 1;
}

} // namespace

LogFileRecords::Slices LogFileRecords::parse(std::string_view piece) noexcept {
    // The first character (the blank after the marker) is skipped whatever it is; the header runs to
    // the first "]", and the body starts one character after it.
    const std::size_t k = std::min(piece.find(']'), piece.size());
    const std::size_t first =
        piece.empty() ? 0 : std::min(utf8Length(static_cast<unsigned char>(piece[0])), k);
    Slices slices;
    slices.headerBegin = first;
    slices.headerClosed = k < piece.size();
    slices.headerEnd = slices.headerClosed ? k + 1 : k;
    slices.bodyBegin = piece.size();
    if (k + 1 < piece.size()) {
        const std::size_t skip = utf8Length(static_cast<unsigned char>(piece[k + 1]));
        slices.bodyBegin = std::min(k + 1 + skip, piece.size());
    }
    return slices;
}

LogFileRecords LogFileRecords::read(const std::vector<std::filesystem::path>& files,
                                    const std::vector<std::size_t>& newestFirst, std::size_t maxBytes,
                                    const std::atomic<bool>* cancelled) {
    const auto stop = [&] { return cancelled != nullptr && cancelled->load(std::memory_order_relaxed); };
    std::vector<std::size_t> recency = newestFirst;
    if (recency.size() != files.size()) {
        recency.resize(files.size());
        std::iota(recency.begin(), recency.end(), std::size_t{0});
    }
    // The newest files first, until the limit; the one that crosses it keeps its end.
    LogFileRecords records;
    std::vector<std::optional<std::string>> texts(files.size());
    std::uintmax_t room = maxBytes;
    for (const std::size_t index : recency) {
        if (stop()) {
            return records;
        }
        if (index >= files.size()) {
            continue;
        }
        std::uintmax_t skipped = 0;
        auto text = detail::RegularFile::readTail(files[index], std::min(room, kMaxTextBytes), skipped);
        if (!text) {
            continue; // missing, unreadable or not a plain file
        }
        records.leftOutBytes_ += skipped;
        room -= std::min<std::uintmax_t>(room, text->size());
        if (skipped > 0) {
            // Cut inside a record: the cut piece goes, as what stands before the first marker does.
            const auto marker = text->find(kMarker);
            records.leftOutBytes_ += std::min(marker, text->size());
            text->erase(0, std::min(marker, text->size()));
        }
        texts[index] = std::move(text);
    }
    // Old files may hold bytes that are not UTF-8 (written before lines were repaired): they are
    // shown with those bytes replaced rather than not at all.
    for (auto& text : texts) {
        if (stop()) {
            return records;
        }
        if (text) {
            records.addText(detail::Utf8Text::isValid(*text) ? std::move(*text)
                                                             : detail::Utf8Text::repaired(*text));
        }
    }
    return records;
}

void LogFileRecords::addText(std::string text) {
    if (text.size() > kMaxTextBytes) {
        leftOutBytes_ += text.size() - kMaxTextBytes; // repairs can make a text longer
        text.erase(0, text.size() - kMaxTextBytes);
    }
    const auto textIndex = static_cast<std::uint32_t>(texts_.size());
    const std::string_view all(text);
    auto at = all.find(kMarker);
    while (at != std::string_view::npos) {
        const std::size_t piece = at + kMarker.size();
        at = all.find(kMarker, piece);
        const std::size_t end = at == std::string_view::npos ? all.size() : at;
        records_.push_back({textIndex, static_cast<std::uint32_t>(piece), static_cast<std::uint32_t>(end)});
    }
    texts_.push_back(std::move(text));
}

LogFileRecord LogFileRecords::record(std::size_t index) const {
    const Record& at = records_.at(index);
    const std::string_view piece = std::string_view(texts_[at.text]).substr(at.piece, at.end - at.piece);
    const Slices slices = parse(piece);
    LogFileRecord record;
    record.header.reserve(slices.headerEnd - slices.headerBegin + 1);
    record.header.append(piece.substr(slices.headerBegin, slices.headerEnd - slices.headerBegin));
    if (!slices.headerClosed) {
        record.header += ']';
    }
    record.body.assign(piece.substr(slices.bodyBegin));
    return record;
}

std::size_t LogFileRecords::textBytes() const noexcept {
    std::size_t bytes = 0;
    for (const auto& text : texts_) {
        bytes += text.size();
    }
    return bytes;
}

} // namespace brivane::logger
