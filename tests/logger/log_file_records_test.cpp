// Reading records back from generated rings: whole, and bounded to the newest text.
#include "LoggerTestSupport.h"
#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/LogFileRecords.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <random>

using namespace brivane::logger;
using namespace brivane::logger::test_support;
namespace fs = std::filesystem;

namespace {

const std::string kMarker = "[Selvo-Logger]";

// The code points of valid UTF-8 text, each kept as its bytes.
std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.emplace_back(text.substr(i, length));
        i += length;
    }
    return out;
}

// The records of one file's text as the log format describes them, counted in characters: split at
// every marker, drop what stands before the first, the header from the piece's second character to
// its first "]" (with a "]" added), the body from two characters after that "]".
std::vector<LogFileRecord> referenceRecords(const std::string& text) {
    std::vector<LogFileRecord> records;
    std::size_t at = text.find(kMarker);
    while (at != std::string::npos) {
        const std::size_t begin = at + kMarker.size();
        at = text.find(kMarker, begin);
        const auto piece = characters(
            std::string_view(text).substr(begin, at == std::string::npos ? std::string::npos : at - begin));
        std::size_t k = 0;
        while (k < piece.size() && piece[k] != "]") {
            ++k;
        }
        LogFileRecord record;
        for (std::size_t i = 1; i < k; ++i) {
            record.header += piece[i];
        }
        record.header += "]";
        for (std::size_t i = k + 2; i < piece.size(); ++i) {
            record.body += piece[i];
        }
        records.push_back(record);
    }
    return records;
}

// Realistic pieces of log files, and the ways they go wrong: text before the first marker, no blank
// after the marker, messages holding "]", line feeds and characters of several bytes, a piece with
// no "]" at all, an empty file, a record cut at the end.
std::string randomFile(std::mt19937& random) {
    static const std::vector<std::string> prefixes{"", "left from a crash\n", "é"};
    static const std::vector<std::string> headers{"[INFO 2024-01-02 03:04:05]", "[ERROR 2024-01-02 03:04:05]",
                                                  "[DEBUG 2024-01-02 23:59:59]", "[WARNING", "no bracket"};
    static const std::vector<std::string> messages{
        "LoginView.cpp - signIn() - line 153: attempt 7",
        "a [bracketed] word",
        "two\nlines",
        "Grüße 👋 東京",
        "",
        "ends in ]",
    };
    const auto pick = [&](const std::vector<std::string>& list) { return list[random() % list.size()]; };
    std::string text = pick(prefixes);
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
        text += kMarker + (random() % 8 == 0 ? "" : " ") + pick(headers) + (random() % 5 == 0 ? "é" : " ") +
                pick(messages) + "\n";
    }
    if (!text.empty() && random() % 4 == 0) {
        // A record cut short, at a character boundary.
        const auto chars = characters(text);
        text.clear();
        const std::size_t keep = random() % chars.size();
        for (std::size_t i = 0; i < keep; ++i) {
            text += chars[i];
        }
    }
    return text;
}

std::vector<LogFileRecord> all(const LogFileRecords& read) {
    std::vector<LogFileRecord> records;
    for (std::size_t i = 0; i < read.size(); ++i) {
        records.push_back(read.record(i));
    }
    return records;
}

} // namespace

TEST(LogFileRecords, GeneratedRingsReadBackAsTheFormatDescribes) {
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // GIVEN a ring of one to five generated files (some missing)
        TemporaryDirectory folder;
        const std::size_t count = 1 + random() % 5;
        std::vector<fs::path> files;
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < count; ++i) {
            files.push_back(folder.path() / (std::to_string(i) + ".log"));
            texts.push_back(random() % 6 == 0 ? std::string() : randomFile(random));
            if (!texts.back().empty() || random() % 2 == 0) {
                std::ofstream(files.back(), std::ios::binary) << texts.back();
            }
        }
        // WHEN they are read whole
        const LogFileRecords read = LogFileRecords::read(files);
        // THEN the records are those of each file in turn, and nothing was left out
        std::vector<LogFileRecord> expected;
        for (const auto& text : texts) {
            const auto records = referenceRecords(text);
            expected.insert(expected.end(), records.begin(), records.end());
        }
        ASSERT_EQ(all(read), expected);
        EXPECT_EQ(read.leftOutBytes(), 0U);
        // AND each piece parses as the single-record parser says
        for (std::size_t i = 0; i < read.size(); ++i) {
            const LogFileRecord record = read.record(i);
            const std::string piece = std::string(" ")
                                          .append(record.header, 0, record.header.size() - 1)
                                          .append("] ")
                                          .append(record.body);
            EXPECT_EQ(FileLoggerManager::parseRecord(piece), record);
        }

        // WHEN they are read with a limit, the last file being the newest after the first
        std::vector<std::size_t> newestFirst(count);
        std::iota(newestFirst.begin(), newestFirst.end(), std::size_t{0});
        std::reverse(newestFirst.begin() + 1, newestFirst.end());
        std::size_t total = 0;
        for (const auto& text : texts) {
            total += text.size();
        }
        const std::size_t limit = total == 0 ? 0 : random() % (total + 1);
        const LogFileRecords bounded = LogFileRecords::read(files, newestFirst, limit);
        // THEN the newest files are kept whole, the one crossing the limit from its first whole record
        // within it, and the older ones not at all
        std::vector<std::string> kept(count);
        std::size_t room = limit;
        std::uintmax_t leftOut = 0;
        for (const std::size_t index : newestFirst) {
            const std::string& text = texts[index];
            if (text.size() <= room) {
                kept[index] = text;
                room -= text.size();
                continue;
            }
            std::string tail = text.substr(text.size() - room);
            const std::size_t marker = std::min(tail.find(kMarker), tail.size());
            leftOut += text.size() - tail.size() + marker;
            kept[index] = tail.substr(marker);
            room = 0;
        }
        std::vector<LogFileRecord> expectedBounded;
        std::size_t keptBytes = 0;
        for (const auto& text : kept) {
            const auto records = referenceRecords(text);
            expectedBounded.insert(expectedBounded.end(), records.begin(), records.end());
            keptBytes += text.size();
        }
        ASSERT_EQ(all(bounded), expectedBounded) << "limit " << limit << " of " << total;
        EXPECT_EQ(bounded.leftOutBytes(), leftOut);
        EXPECT_LE(bounded.textBytes(), limit);
        EXPECT_EQ(bounded.textBytes(), keptBytes);
    }
}

TEST(LogFileRecords, AReadThatIsCancelledStopsWithWhatItHas) {
    // GIVEN a file with records
    TemporaryDirectory folder;
    const fs::path file = folder.path() / "0.log";
    std::ofstream(file, std::ios::binary) << kMarker << " [INFO 2024-01-02 03:04:05] hello\n";
    // WHEN the read is cancelled before it starts
    std::atomic<bool> cancelled{true};
    // THEN it returns at once with nothing
    EXPECT_TRUE(LogFileRecords::read({file, file}, {}, SIZE_MAX, &cancelled).empty());
    EXPECT_EQ(LogFileRecords::read({file, file}).size(), 2U);
}
