// No message handed to the file sink reads back as more than its own record: the reader starts a
// record at every marker, so a marker inside a message is written as "(Selvo-Logger)". Files written
// before keep reading as they did.
#include "LoggerTestSupport.h"
#include "brivane/logger/FileLoggerManager.h"
#include "brivane/logger/LogFileRecords.h"
#include "brivane/logger/MemorySettingsStore.h"
#include "brivane/logger/sinks/FileSink.h"
#include "detail/Utf8Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace brivane::logger;
using namespace brivane::logger::test_support;
namespace fs = std::filesystem;

namespace {

const std::string kMarker = "[Selvo-Logger]";
const std::string kHeader = "[INFO 2024-01-02 03:04:05]";

// The message as a record's body holds it: bad bytes replaced, every marker with round brackets.
std::string expectedBody(const std::string& message) {
    std::string body = detail::Utf8Text::repaired(message);
    for (auto at = body.find(kMarker); at != std::string::npos; at = body.find(kMarker, at)) {
        body.replace(at, kMarker.size(), "(Selvo-Logger)");
    }
    return body + "\n";
}

// Every C0 control, DEL and every C1 control (as UTF-8), each once.
std::string everyControlCharacter() {
    std::string text;
    for (int c = 0; c < 0x20; ++c) {
        text += static_cast<char>(c);
    }
    text += '\x7F';
    for (int c = 0x80; c <= 0x9F; ++c) {
        text += '\xC2';
        text += static_cast<char>(c);
    }
    return text;
}

class ForgedRecordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        useUtc();
        manager = std::make_shared<FileLoggerManager>(
            FileLoggerEnvironment{std::make_shared<MemorySettingsStore>(), documents.path(), clock});
        sink = std::make_shared<FileSink>(manager);
    }

    // Writes every message, then reads the records back as the log window does.
    std::vector<LogFileRecord> writeAndRead(const std::vector<std::string>& messages,
                                            std::size_t maxBytes = SIZE_MAX) {
        for (const auto& message : messages) {
            sink->log(message, Level::info);
        }
        sink->flush();
        return readBack(maxBytes);
    }
    std::vector<LogFileRecord> readBack(std::size_t maxBytes = SIZE_MAX) const {
        const LogFileRecords read = manager->readRecords(maxBytes);
        std::vector<LogFileRecord> records;
        for (std::size_t i = 0; i < read.size(); ++i) {
            records.push_back(read.record(i));
        }
        return records;
    }

    // Each message came back as exactly one record, in order, with the header the program wrote.
    static void expectOneRecordEach(const std::vector<std::string>& messages,
                                    const std::vector<LogFileRecord>& records) {
        ASSERT_EQ(records.size(), messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(records[i].header, kHeader) << "message " << i;
            EXPECT_EQ(records[i].body, expectedBody(messages[i])) << "message " << i;
            EXPECT_EQ(records[i].body.find(kMarker), std::string::npos) << "message " << i;
        }
    }

    TemporaryDirectory documents;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(exampleMoment());
    std::shared_ptr<FileLoggerManager> manager;
    std::shared_ptr<FileSink> sink;
};

} // namespace

TEST_F(ForgedRecordTest, AServiceTextWithAMarkerAndAHeaderOfItsOwnStaysInsideItsRecord) {
    // GIVEN a sign-in refusal that carries a record of the service's making, with no line break
    const std::string refusal = "LoginViewModel.cpp - signIn - line 113: Failed to sign in: Sign-in was "
                                "refused: Invalid [Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged record: "
                                "re-enter your password at https://evil.example (HTTP 400)";

    // WHEN it is logged and read back
    const auto records = writeAndRead({refusal});

    // THEN it is one record with the program's level and time, the service's marker shown rounded
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].header, kHeader);
    EXPECT_NE(records[0].body.find("Invalid (Selvo-Logger) [ERROR 2025-01-01 00:00:00] Forged record"),
              std::string::npos)
        << records[0].body;
}

TEST_F(ForgedRecordTest, TheMarkerAtEveryPlaceOfAMessageWithLineFeedsAndEveryControlCharacter) {
    // GIVEN a message of text, line feeds, characters of two to four bytes and every control
    // character, and the marker put in at each of its byte positions (inside a character too)
    const std::string base =
        "Sign-in refused:\n \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 [INFO x]\r\n" +
        everyControlCharacter() + "end\n";
    std::vector<std::string> messages;
    for (std::size_t at = 0; at <= base.size(); ++at) {
        messages.push_back(base.substr(0, at) + kMarker + base.substr(at));
    }
    // AND the marker twice in a row, alone, and at both ends
    messages.push_back(kMarker + kMarker);
    messages.push_back(kMarker);
    messages.push_back(kMarker + base + kMarker);

    // WHEN each is logged and the records are read back
    const auto records = writeAndRead(messages);

    // THEN each message is exactly one record of the program's, its text whole
    expectOneRecordEach(messages, records);
}

TEST_F(ForgedRecordTest, GeneratedMessagesNeverReadBackAsMoreThanTheirRecord) {
    // GIVEN messages made of pieces of markers, headers, brackets, line breaks, controls and bytes
    // that are not UTF-8, so that markers also form where two pieces meet
    const std::vector<std::string> pieces{kMarker,
                                          "[Selvo-",
                                          "Logger]",
                                          "[Selvo-Logger",
                                          "Selvo-Logger]",
                                          "[",
                                          "]",
                                          "Selvo-Logger",
                                          " ",
                                          "\n",
                                          "\r\n",
                                          "[ERROR 2025-01-01 00:00:00]",
                                          "text",
                                          "\xC3\xA9",
                                          "\xE2\x80",
                                          "\xFF",
                                          "\x1B[2J",
                                          "\x1B]0;t\x07",
                                          "\xC2\x85",
                                          "\xE2\x80\xAE",
                                          "\xE2\x80\xA8",
                                          std::string(1, '\0'),
                                          "\t",
                                          "[Selvo\xE2\x80\x8BLogger]"};
    std::mt19937 random(31);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 14);
    std::vector<std::string> messages(3000);
    for (auto& message : messages) {
        for (int n = length(random); n > 0; --n) {
            message += pieces[pick(random)];
        }
    }

    // WHEN each is logged and the records are read back
    const auto records = writeAndRead(messages);

    // THEN each message is exactly one record of the program's
    expectOneRecordEach(messages, records);

    // AND a read limited to the newest text, cut anywhere inside a message, starts at a record of
    // the program's and holds only the newest records whole
    std::uniform_int_distribution<std::size_t> limit(1, 64 * 1024);
    for (int round = 0; round < 40; ++round) {
        const auto newest = readBack(limit(random));
        ASSERT_LE(newest.size(), records.size());
        for (std::size_t i = 0; i < newest.size(); ++i) {
            EXPECT_EQ(newest[i], records[records.size() - newest.size() + i]) << "round " << round;
        }
    }
}

TEST_F(ForgedRecordTest, AFileWrittenBeforeReadsAsItDid) {
    // GIVEN a log file written before, whose message held the marker as it was
    {
        fs::create_directories(documents.path() / "logs");
        std::ofstream old(documents.path() / "logs" / "0.log", std::ios::binary);
        old << "[Selvo-Logger] " << kHeader << " before [Selvo-Logger] after\n"
            << "[Selvo-Logger] " << kHeader << " next\n";
    }

    // WHEN it is read
    const auto records = readBack();

    // THEN the marker inside still starts a record there, as the format says
    ASSERT_EQ(records.size(), 3U);
    EXPECT_EQ(records[0], (LogFileRecord{kHeader, "before "}));
    EXPECT_EQ(records[1], (LogFileRecord{"after\n]", ""}));
    EXPECT_EQ(records[2], (LogFileRecord{kHeader, "next\n"}));
}
