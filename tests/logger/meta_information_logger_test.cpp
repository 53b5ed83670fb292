/*
 * Tests for the meta-information feature: how fact types map to their keys, how a map of facts
 * becomes text, how a source gathers facts from a provider and hands one message to a delegate,
 * and how the real provider parses machine data. Fixture tests drive a MetaInformationLogger with
 * a fake provider and a recording delegate, so the output is fixed and provider calls can be
 * counted. Provider tests feed tables to static parsing helpers. The tests that read the real
 * build or go through the hub call handInProgramFacts before doing anything else.
 */
#include "LoggerTestSupport.h"
#include "brivane/logger/LogManager.h"
#include "brivane/logger/MetaInformationLogger.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

using namespace brivane::logger;
using namespace brivane::logger::test_support;

namespace {

// What the program hands the library at start.
void handInProgramFacts() {
    // A static setter, so it must run before a default-built provider reads bundleInfo; the
    // identifier given here is the one the build and hub tests expect back.
    MetaInformationProvider::setProgramFacts({{"CFBundleIdentifier", "app.brivane.Brivane"},
                                              {"DTCompiler", "GNU 12.2.0"},
                                              {"CFBundleShortVersionString", "1.0.0"},
                                              {"CFBundleVersion", "1"}});
}

using T = MetaInformationType;

// Fixed facts, counting how often the source asks.
class FakeProvider final : public MetaInformationProvider {
  public:
    // Every override bumps calls, which is mutable because the overrides are const, so a test can
    // tell whether the source asked the provider at all.
    std::optional<BundleInfo> bundleInfo() const override {
        ++calls;
        return bundle;
    }
    std::string modelIdentifier() const override {
        ++calls;
        return "x86_64";
    }
    std::string operatingSystemVersion() const override {
        ++calls;
        return "Debian GNU/Linux 12 (bookworm)";
    }
    std::chrono::microseconds upTime() const override {
        ++calls;
        // Written raw in the expected text as "93784000123 microseconds", with no conversion to
        // larger units.
        return std::chrono::microseconds{93784000123};
    }
    std::optional<std::string> languageCode() const override {
        ++calls;
        return language;
    }

    // CFBundleVersion is "7" here but "1" in handInProgramFacts, so kAllEight can only match if
    // the value came from this fake.
    std::optional<BundleInfo> bundle = BundleInfo{{"CFBundleIdentifier", "app.brivane.Brivane"},
                                                  {"DTCompiler", "GNU 12.2.0"},
                                                  {"CFBundleShortVersionString", "1.0.0"},
                                                  {"CFBundleVersion", "7"}};
    std::optional<std::string> language = "de";
    mutable int calls = 0;
};

struct RecordingDelegate final : LogSourceDelegate {
    // Keeps each message with its level in arrival order, so tests check both the count of
    // messages and their contents.
    void log(std::string message, Level level) override { lines.emplace_back(std::move(message), level); }
    std::vector<std::pair<std::string, Level>> lines;
};

// Keys come in alphabetical order, not in the declaration order that KeysInDeclarationOrder
// checks.
const std::string kAllEight = "Meta information: ["
                              "\"CFBundleIdentifier\": \"app.brivane.Brivane\", "
                              "\"CFBundleShortVersionString\": \"1.0.0\", "
                              "\"CFBundleVersion\": \"7\", "
                              "\"CurrentOSVersion\": \"Debian GNU/Linux 12 (bookworm)\", "
                              "\"DTCompiler\": \"GNU 12.2.0\", "
                              "\"Language\": \"de\", "
                              "\"ModelType\": \"x86_64\", "
                              "\"UpTime\": \"93784000123 microseconds\"]";

class MetaInformationLoggerTest : public ::testing::Test {
  protected:
    std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Built with the provider at member initialisation; the delegate is attached in SetUp.
    // WithoutADelegate resets the fixture's only shared_ptr to it and expects no provider calls,
    // so the source must not keep the delegate alive on its own.
    MetaInformationLogger source{provider};

    void SetUp() override { source.setDelegate(delegate); }
};

} // namespace

TEST(MetaInformationType, KeysInDeclarationOrder) {
    // Row i must match kAllMetaInformationTypes[i], and each key must turn back into the type it
    // came from.
    const std::vector<std::pair<T, std::string>> table{
        {T::identifier, "CFBundleIdentifier"},
        {T::compiler, "DTCompiler"},
        {T::version, "CFBundleShortVersionString"},
        {T::buildNumber, "CFBundleVersion"},
        {T::modelType, "ModelType"},
        {T::currentOSVersion, "CurrentOSVersion"},
        {T::upTime, "UpTime"},
        {T::language, "Language"},
    };
    ASSERT_EQ(table.size(), kAllMetaInformationTypes.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(kAllMetaInformationTypes[i], table[i].first);
        EXPECT_EQ(metaInformationKey(table[i].first), table[i].second);
        EXPECT_EQ(metaInformationTypeFromKey(table[i].second), table[i].first);
    }
    // Lookup is case sensitive: "modelType" differs from "ModelType" only in its first letter and
    // finds nothing.
    EXPECT_EQ(metaInformationTypeFromKey("modelType"), std::nullopt);
    EXPECT_EQ(metaInformationTypeFromKey(""), std::nullopt);
}

TEST(MetaInformationLogger, TextFormEscapesAndWritesTheEmptyMap) {
    const std::vector<std::pair<MetaInformationLogger::Map, std::string>> table{
        {{}, "[:]"},
        {{{"A", "1"}}, R"(["A": "1"])"},
        {{{"A", "1"}, {"B", "2"}}, R"(["A": "1", "B": "2"])"},
        {{{"Quote", "say \"hi\""}}, R"(["Quote": "say \"hi\""])"},
        {{{"Path", "C:\\dir"}}, R"(["Path": "C:\\dir"])"},
        {{{"Lines", "a\nb\tc\rd"}}, R"(["Lines": "a\nb\tc\rd"])"},
        {{{"Ctl", std::string("x\x1B"
                              "y\x7F",
                              4)}},
         R"(["Ctl": "x\u{1B}y\u{7F}"])"},
        {{{"Nul", std::string("a\0b", 3)}}, R"(["Nul": "a\0b"])"},
        {{{"Key \"q\"", "100% sure, 'single'"}}, R"(["Key \"q\"": "100% sure, 'single'"])"},
    };
    for (const auto& [map, text] : table) {
        EXPECT_EQ(MetaInformationLogger::describe(map), text);
    }
}

// An empty list means every fact; the message is "Meta information: " followed by the text of
// describe, at the level given.
TEST_F(MetaInformationLoggerTest, EmptyListLogsAllEightFactsAtTheGivenLevel) {
    // WHEN meta-information is asked for without naming any fact
    source.logMetaInformation({}, Level::debug);
    // THEN all eight are logged in one message
    ASSERT_EQ(delegate->lines.size(), 1U);
    EXPECT_EQ(delegate->lines[0], std::make_pair(kAllEight, Level::debug));
}

// Even when the only requested fact is missing, a message is still logged, with "[:]" as its map.
TEST_F(MetaInformationLoggerTest, OnlyALanguageThatIsMissingLogsTheEmptyMap) {
    provider->language = std::nullopt;
    source.logMetaInformation({T::language}, Level::info);
    ASSERT_EQ(delegate->lines.size(), 1U);
    EXPECT_EQ(delegate->lines[0].first, "Meta information: [:]");
}

TEST_F(MetaInformationLoggerTest, RepeatsCountOnceAndAnEmptyListGathersNothing) {
    // Asking for version twice still yields one entry, so the map holds two keys.
    const auto map = source.metaInformation({T::version, T::version, T::identifier});
    EXPECT_EQ(map, (MetaInformationLogger::Map{{"CFBundleShortVersionString", "1.0.0"},
                                               {"CFBundleIdentifier", "app.brivane.Brivane"}}));
    // The count is reset so the check covers only the next call: unlike logMetaInformation,
    // metaInformation with an empty list gathers nothing and never asks the provider.
    provider->calls = 0;
    EXPECT_TRUE(source.metaInformation({}).empty());
    EXPECT_EQ(provider->calls, 0);
}

TEST_F(MetaInformationLoggerTest, MissingBundleFactsAreLeftOutAndTheRestLogged) {
    // GIVEN a program without bundle facts
    provider->bundle = std::nullopt;
    // With no bundle, identifier and compiler are left out rather than written as empty strings.
    auto map = source.metaInformation({T::identifier, T::compiler, T::modelType, T::upTime});
    // THEN only the machine facts remain
    EXPECT_EQ(map,
              (MetaInformationLogger::Map{{"ModelType", "x86_64"}, {"UpTime", "93784000123 microseconds"}}));
    // GIVEN bundle facts without a compiler
    provider->bundle = MetaInformationProvider::BundleInfo{{"CFBundleIdentifier", "app.brivane.Brivane"}};
    // A bundle without "DTCompiler" drops only that key.
    map = source.metaInformation({T::identifier, T::compiler});
    EXPECT_EQ(map, (MetaInformationLogger::Map{{"CFBundleIdentifier", "app.brivane.Brivane"}}));
}

TEST_F(MetaInformationLoggerTest, WithoutADelegateNothingIsGatheredOrLogged) {
    delegate.reset();
    // Even with an empty list, which would mean all eight facts, the provider is never asked once
    // the delegate has gone.
    source.logMetaInformation({}, Level::info);
    EXPECT_EQ(provider->calls, 0);
}

TEST(MetaInformationProvider, ModelIdentifierSkipsZeroBytes) {
    // Zero bytes are dropped wherever they sit, so 65 of them give "". Other bytes are read as
    // Latin-1 and written as UTF-8: 0xE9 becomes C3 A9.
    const std::vector<std::pair<std::string, std::string>> table{
        {std::string("x86_64\0\0\0\0", 10), "x86_64"},
        {std::string("\0\0arm64", 7), "arm64"},
        {std::string("ab\0cd", 5), "abcd"},
        {std::string(65, '\0'), ""},
        {std::string("m\xE9", 2), "m\xC3\xA9"}, // a Latin-1 byte becomes its character
    };
    for (const auto& [bytes, name] : table) {
        EXPECT_EQ(MetaInformationProvider::modelIdentifierFromBytes(bytes), name);
    }
}

TEST(MetaInformationProvider, LanguageCodeFromLocaleNames) {
    // The code is the part before the first '_', '.' or '@'. "C", "C.UTF-8", "POSIX", an empty
    // name and a path all give no language.
    const std::vector<std::pair<std::string, std::optional<std::string>>> table{
        {"de_DE.UTF-8", "de"},     {"en_US", "en"},
        {"pt_BR@euro", "pt"},      {"fr", "fr"},
        {"ja.eucJP", "ja"},        {"C", std::nullopt},
        {"C.UTF-8", std::nullopt}, {"POSIX", std::nullopt},
        {"", std::nullopt},        {"/usr/lib/locale/x", std::nullopt},
    };
    for (const auto& [name, code] : table) {
        EXPECT_EQ(MetaInformationProvider::languageCodeFromLocaleName(name), code) << name;
    }
}

TEST(MetaInformationProvider, PrettyNameFromOsRelease) {
    // A PRETTY_NAME line is found among others. Double or single quotes, backslash escapes and a
    // trailing "\r" are removed, and an empty or absent value gives no name.
    const std::vector<std::pair<std::string, std::optional<std::string>>> table{
        {"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Arch Linux'", "Arch Linux"},
        {"PRETTY_NAME=Plain\r\n", "Plain"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"", "Say \"hi\""},
        {"PRETTY_NAME=\"\"\n", std::nullopt},
        {"NAME=Debian\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, name] : table) {
        EXPECT_EQ(MetaInformationProvider::prettyNameFromOsRelease(text), name) << text;
    }
}

TEST(MetaInformationProvider, ReadsThisBuildAndMachine) {
    // GIVEN the facts the program hands in at start
    handInProgramFacts();
    // Built after handInProgramFacts, since bundleInfo is expected to return the identifier handed
    // in there.
    const MetaInformationProvider provider;
    const auto bundle = provider.bundleInfo();
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->at("CFBundleIdentifier"), "app.brivane.Brivane");
    EXPECT_FALSE(bundle->at("DTCompiler").empty());
    EXPECT_FALSE(bundle->at("CFBundleShortVersionString").empty());
    EXPECT_FALSE(bundle->at("CFBundleVersion").empty());
    utsname system{};
    ASSERT_EQ(::uname(&system), 0);
    // The model identifier is compared with the machine field that uname reports for this host.
    EXPECT_EQ(provider.modelIdentifier(), system.machine);
    EXPECT_FALSE(provider.operatingSystemVersion().empty());
    EXPECT_GT(provider.upTime().count(), 0);
}

TEST(MetaInformationProvider, LanguageFollowsTheEnvironmentInTheCLocale) {
    // GIVEN a process that never set a locale, and a user environment in German
    const char* saved = std::getenv("LC_ALL");
    // The value is copied at once, because a later setenv may invalidate the pointer that getenv
    // returned.
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("LC_ALL", "de_AT.UTF-8", 1);
    // A new provider is made after each setenv, so each reading sees the LC_ALL value just set.
    const auto code = MetaInformationProvider().languageCode();
    ::setenv("LC_ALL", "C", 1);
    const auto none = MetaInformationProvider().languageCode();
    // LC_ALL is restored before any expectation runs, so a failing check cannot leave the
    // environment changed for later tests.
    if (saved != nullptr) {
        ::setenv("LC_ALL", savedValue.c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
    // THEN the language is the environment's, and nothing for the C locale
    EXPECT_EQ(code, "de");
    EXPECT_EQ(none, std::nullopt);
}

TEST(MetaInformationLogger, ThroughTheHubTheMessageIsFilteredByLevel) {
    // GIVEN the program's facts handed in, and a hub with a sink that accepts info only
    handInProgramFacts();
    ApplicationNotificationCenter center;
    auto hub = LogManager::create(center);
    auto sink = std::make_shared<RecordingSink<1>>();
    hub->add(sink);
    // WHEN meta-information is asked for at debug and then at info
    hub->logMetaInformation({}, Level::debug);
    hub->logMetaInformation({T::identifier, T::upTime}, Level::info);
    // The sink is read only after flush, so both requests have been handled by then.
    hub->flush();
    // THEN only the info message arrives, with this program's facts
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 1U);
    // Only the start and end are fixed, because uptime differs on every run; CFBundleIdentifier
    // comes before UpTime by key order.
    EXPECT_TRUE(
        messages[0].first.starts_with("Meta information: [\"CFBundleIdentifier\": \"app.brivane.Brivane\", "
                                      "\"UpTime\": \""))
        << messages[0].first;
    EXPECT_TRUE(messages[0].first.ends_with(" microseconds\"]")) << messages[0].first;
}
