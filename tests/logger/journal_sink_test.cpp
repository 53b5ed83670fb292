#include "LoggerTestSupport.h"
#include "brivane/logger/LinePrefix.h"
#include "brivane/logger/LogManager.h"
#include "brivane/logger/sinks/JournalSink.h"
#include "detail/SystemLogType.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

using namespace brivane::logger;
using namespace brivane::logger::detail;
using namespace brivane::logger::test_support;

namespace {

constexpr int kNotAllowed = 77;

const char* kSubsystem = "app.brivane.Brivane";
const char* kCategory = "capture";

// The fields of one datagram of the journal's native protocol: "NAME=value\n", or for values with
// line feeds "NAME\n", a 64-bit little-endian length, the value and "\n".
std::map<std::string, std::string> parseJournalDatagram(const std::string& data) {
    std::map<std::string, std::string> fields;
    std::size_t at = 0;
    while (at < data.size()) {
        const auto end = data.find_first_of("=\n", at);
        if (end == std::string::npos) {
            break;
        }
        const std::string name = data.substr(at, end - at);
        if (data[end] == '=') {
            const auto lineEnd = data.find('\n', end);
            fields[name] = data.substr(end + 1, lineEnd - end - 1);
            at = lineEnd + 1;
        } else {
            std::uint64_t length = 0;
            for (int i = 0; i < 8; ++i) {
                length |= std::uint64_t(static_cast<unsigned char>(data[end + 1 + i])) << (8 * i);
            }
            fields[name] = data.substr(end + 9, length);
            at = end + 9 + length + 1;
        }
    }
    return fields;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const auto written = ::write(fd, bytes, size);
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// In a child process with a private mount namespace: puts a socket of our own where the journal's
// would be, lets `logAll` write through a JournalSink, and passes every datagram that arrives,
// length first, down `out`. Returns the child's exit code.
int captureJournal(int out, int expected, const std::function<void()>& logAll) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return kNotAllowed;
    }
    ::mkdir("/run", 0755);
    const char* over = ::access("/run/systemd", F_OK) == 0 ? "/run/systemd" : "/run";
    if (::mount("tmpfs", over, "tmpfs", 0, "mode=0755") != 0) {
        return kNotAllowed;
    }
    ::mkdir("/run/systemd", 0755);
    ::mkdir("/run/systemd/journal", 0755);
    const int server = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/run/systemd/journal/socket");
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return 2;
    }
    // Only a guard against a sink that never writes: the parent then reports missing entries.
    timeval guard{30, 0};
    ::setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    logAll();
    std::string buffer(1 << 20, '\0');
    for (int i = 0; i < expected; ++i) {
        const auto size = ::recv(server, buffer.data(), buffer.size(), 0);
        if (size < 0) {
            return 3;
        }
        const std::uint64_t length = static_cast<std::uint64_t>(size);
        if (!writeAll(out, &length, sizeof length) || !writeAll(out, buffer.data(), length)) {
            return 4;
        }
    }
    return 0;
}

// Runs `captureJournal` in a child and returns the entries, or nothing when namespaces are refused.
std::optional<std::vector<std::map<std::string, std::string>>>
journalEntries(int expected, const std::function<void()>& logAll) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return std::vector<std::map<std::string, std::string>>{};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ::_exit(captureJournal(pipeFds[1], expected, logAll));
    }
    ::close(pipeFds[1]);
    std::string data;
    char chunk[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
        data.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNotAllowed) {
        return std::nullopt;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "journal capture failed, status " << status;
    std::vector<std::map<std::string, std::string>> entries;
    for (std::size_t at = 0; at + 8 <= data.size();) {
        std::uint64_t length = 0;
        std::memcpy(&length, data.data() + at, sizeof length);
        entries.push_back(parseJournalDatagram(data.substr(at + 8, length)));
        at += 8 + length;
    }
    return entries;
}

const char* kNoNamespace =
    "needs a private mount namespace (root with unshare and mount allowed) to put a socket "
    "where the journal's would be";

} // namespace

TEST(SystemLogType, LevelsMapToTypesAndJournalPriorities) {
    const std::vector<std::tuple<Level, SystemLogType, int>> table{
        {Level::error, SystemLogType::defaultType, LOG_NOTICE},
        {Level::warn, SystemLogType::defaultType, LOG_NOTICE},
        {Level::info, SystemLogType::info, LOG_INFO},
        {Level::debug, SystemLogType::debug, LOG_DEBUG},
        {Level::verbose, SystemLogType::defaultType, LOG_NOTICE},
        {Level::system, SystemLogType::fault, LOG_CRIT},
        {Level::process, SystemLogType::error, LOG_ERR},
    };
    for (const auto& [level, type, priority] : table) {
        EXPECT_EQ(systemLogType(level), type) << levelText(level);
        EXPECT_EQ(journalPriority(type), priority) << levelText(level);
    }
}

TEST(JournalSink, FieldsCarryThePrefixedTextUnchanged) {
    // GIVEN a sink and a fixed moment in UTC
    useUtc();
    const JournalSink sink(kSubsystem, kCategory);
    const std::vector<std::pair<std::string, std::string>> table{
        {"100% done %s %n %@", "[WARNING 2024-01-02 03:04:05] 100% done %s %n %@"},
        {"one\ntwo\n", "[WARNING 2024-01-02 03:04:05] one\ntwo\n"},
        {"", "[WARNING 2024-01-02 03:04:05] "},
    };
    for (const auto& [message, text] : table) {
        // WHEN its fields are built THEN the message follows the prefix and a blank as it was
        EXPECT_EQ(sink.journalFields(message, Level::warn, exampleMoment()),
                  (std::vector<std::string>{"MESSAGE=" + text, "PRIORITY=5",
                                            "SYSLOG_IDENTIFIER=app.brivane.Brivane",
                                            "SUBSYSTEM=app.brivane.Brivane", "CATEGORY=capture"}));
    }
    EXPECT_EQ(sink.levels(), std::vector<Level>{Level::info});
}

TEST(JournalSink, WithoutASubsystemTheJournalNamesTheProcess) {
    const JournalSink sink("", "");
    EXPECT_EQ(sink.journalFields("m", Level::process, exampleMoment()).size(), 4U);
    EXPECT_EQ(sink.journalFields("m", Level::process, exampleMoment())[1], "PRIORITY=3");
}

TEST(JournalSink, WritesEntriesToTheJournalSocket) {
    // GIVEN a socket of our own where the journal listens, WHEN the sink writes three entries
    const auto entries = journalEntries(3, [] {
        JournalSink sink(kSubsystem, kCategory);
        sink.log("100% of %s done", Level::process);
        sink.log("first line\nsecond line", Level::system);
        sink.log("", Level::info);
    });
    if (!entries) {
        GTEST_SKIP() << kNoNamespace;
    }
    // THEN each arrives as one entry with its own fields; percent signs and line feeds unchanged
    ASSERT_EQ(entries->size(), 3U);
    const auto& first = (*entries)[0];
    EXPECT_TRUE(first.at("MESSAGE").starts_with("[PROCESS ")) << first.at("MESSAGE");
    EXPECT_TRUE(first.at("MESSAGE").ends_with("] 100% of %s done")) << first.at("MESSAGE");
    EXPECT_EQ(first.at("PRIORITY"), "3");
    EXPECT_EQ(first.at("SYSLOG_IDENTIFIER"), kSubsystem);
    EXPECT_EQ(first.at("SUBSYSTEM"), kSubsystem);
    EXPECT_EQ(first.at("CATEGORY"), kCategory);
    EXPECT_TRUE((*entries)[1].at("MESSAGE").ends_with("] first line\nsecond line"))
        << (*entries)[1].at("MESSAGE");
    EXPECT_EQ((*entries)[1].at("PRIORITY"), "2");
    EXPECT_TRUE((*entries)[2].at("MESSAGE").starts_with("[INFO "));
    EXPECT_TRUE((*entries)[2].at("MESSAGE").ends_with("] "));
    EXPECT_EQ((*entries)[2].at("PRIORITY"), "6");
}

TEST(JournalSink, RegisteredWithItsFirstLevelsOnlyInfoArrives) {
    // GIVEN a hub with a system-log sink left at [info]
    const auto entries = journalEntries(2, [] {
        ApplicationNotificationCenter center;
        auto hub = LogManager::create(center);
        hub->add(std::make_shared<JournalSink>(kSubsystem, kCategory));
        // WHEN an error, an info, a debug and, after widening, a warn message are logged
        hub->log("not accepted", Level::error);
        hub->log("accepted", Level::info);
        hub->log("not accepted either", Level::debug);
        hub->flush();
        hub->sink<JournalSink>()->setLevels({Level::info, Level::warn});
        hub->log("widened", Level::warn);
        hub->flush();
    });
    if (!entries) {
        GTEST_SKIP() << kNoNamespace;
    }
    // THEN the journal got the info entry and the warn entry, in that order
    ASSERT_EQ(entries->size(), 2U);
    EXPECT_TRUE((*entries)[0].at("MESSAGE").ends_with("] accepted"));
    EXPECT_TRUE((*entries)[1].at("MESSAGE").starts_with("[WARNING "));
    EXPECT_TRUE((*entries)[1].at("MESSAGE").ends_with("] widened"));
    EXPECT_EQ((*entries)[1].at("PRIORITY"), "5");
}
