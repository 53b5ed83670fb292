#include "LoggerTestSupport.h"
#include "brivane/logger/LinePrefix.h"
#include "brivane/logger/Log.h"
#include "brivane/logger/LogManager.h"

#include <gtest/gtest.h>

using namespace brivane::logger;
using namespace brivane::logger::test_support;

TEST(ComposeLine, JoinsFileNameFunctionLineAndMessage) {
    struct Case {
        std::string_view file, function;
        long line;
        std::string_view message, expected;
    };
    const std::vector<Case> table{
        {"/src/app/Widget.cpp", "show()", 12, "hello", "Widget.cpp - show() - line 12: hello"},
        {"Widget.cpp", "f", 1, "x", "Widget.cpp - f - line 1: x"},
        {"/src/app/dir/", "f", 7, "x", "dir - f - line 7: x"},
        {"/a/b.c", "f", 3, "", "b.c - f - line 3: "},
        {"/a/b.c", "f", 3, "two\nlines", "b.c - f - line 3: two\nlines"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(composeLine(c.message, c.file, c.function, c.line), c.expected);
    }
}

TEST(LinePrefix, BracketsLevelAndLocalTime) {
    useUtc();
    EXPECT_EQ(linePrefix(Level::info, exampleMoment()), "[INFO 2024-01-02 03:04:05]");
    EXPECT_EQ(linePrefix(Level::warn, exampleMoment() + std::chrono::hours(21)),
              "[WARNING 2024-01-03 00:04:05]");
    ::setenv("TZ", "Asia/Tokyo", 1);
    ::tzset();
    EXPECT_EQ(linePrefix(Level::error, exampleMoment()), "[ERROR 2024-01-02 12:04:05]");
    useUtc();
}

TEST(LinePrefix, TheSameSecondInAnotherZoneGetsThatZonesTime) {
    // GIVEN a moment formatted in one zone (so its second is cached on this thread)
    struct Zone {
        const char* name;
        const char* expected;
    };
    const std::vector<Zone> zones{{"Asia/Tokyo", "[INFO 2024-01-02 12:04:05]"},
                                  {"UTC", "[INFO 2024-01-02 03:04:05]"},
                                  {"America/New_York", "[INFO 2024-01-01 22:04:05]"},
                                  {"Asia/Tokyo", "[INFO 2024-01-02 12:04:05]"}};
    for (const auto& zone : zones) {
        // WHEN the zone changes and the same second is formatted again
        ::setenv("TZ", zone.name, 1);
        ::tzset();
        // THEN the text is that zone's local time, not the cached one
        EXPECT_EQ(linePrefix(Level::info, exampleMoment()), zone.expected) << zone.name;
    }
    useUtc();
}

TEST(GlobalLog, ComposesTheCallersPlaceAndReachesTheSharedHub) {
    // GIVEN a sink on the shared hub
    auto& hub = LogManager::shared();
    auto sink = std::make_shared<RecordingSink<1>>();
    sink->setLevels({Level::debug});
    ASSERT_TRUE(hub.add(sink));
    // WHEN a message is logged from here
    const long line = __LINE__ + 1;
    log("from the test", Level::debug);
    hub.flush();
    hub.removeAllSinks();
    // THEN the sink gets this file's name, the function and the line before the message
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].first.starts_with("log_call_test.cpp - TestBody() - line ")) << messages[0].first;
    EXPECT_TRUE(messages[0].first.ends_with(" - line " + std::to_string(line) + ": from the test"))
        << messages[0].first;
    EXPECT_EQ(messages[0].second, Level::debug);
}

namespace {

struct Widget {
    void refresh(const std::string&) const { log("refreshing", Level::debug); }
    template <class T> void show(T) { log("showing", Level::debug); }
    void each() {
        auto step = [](int) { log("step", Level::debug); };
        step(1);
    }
};

} // namespace

TEST(GlobalLog, TheFunctionTextIsTheFunctionsShortName) {
    // GIVEN a sink on the shared hub
    auto& hub = LogManager::shared();
    auto sink = std::make_shared<RecordingSink<2>>();
    sink->setLevels({Level::debug});
    ASSERT_TRUE(hub.add(sink));
    // WHEN a member, a template and a lambda log
    Widget widget;
    widget.refresh("x");
    widget.show(3);
    widget.each();
    hub.flush();
    hub.removeAllSinks();
    // THEN each line names its function as name(), without the signature
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), 3U);
    EXPECT_TRUE(messages[0].first.starts_with("log_call_test.cpp - refresh() - line ")) << messages[0].first;
    EXPECT_TRUE(messages[1].first.starts_with("log_call_test.cpp - show() - line ")) << messages[1].first;
    EXPECT_TRUE(messages[2].first.starts_with("log_call_test.cpp - each() - line ")) << messages[2].first;
}

// What the compiler gives, and the name the line shows (checked at compile time).
static_assert(
    FunctionName::bare("brivane::platform::HotKeyStatus brivane::platform::KeyboardShortcuts::refresh("
                       "const QString&)") == "refresh");
static_assert(
    FunctionName::bare("void brivane::account::LoginViewModel::signIn(brivane::account::LoginViewModel::"
                       "signIn()::_ZN7brivane7account14LoginViewModel6signInEv.Frame*)") == "signIn");
static_assert(FunctionName::bare("int a::S::run(const std::string&) const::<lambda(int)>") == "run");
static_assert(FunctionName::bare("T a::S::tm(T) [with T = int]") == "tm");
static_assert(FunctionName::bare("bool a::S::operator==(const a::S&) const") == "operator==");
static_assert(FunctionName::bare("void a::S::operator()(int)") == "operator()");
static_assert(FunctionName::bare("a::S::~S()") == "~S");
static_assert(FunctionName::bare("main()::<lambda()>") == "main");
static_assert(FunctionName::bare("not a signature") == "not a signature");
// Lambdas inside templates and member templates, functions returning function pointers or arrays,
// lambdas at namespace scope and in default member initialisers: what GCC gives, and the short name.
static_assert(FunctionName::bare("app::apply<int>(int)::<lambda()>") == "apply");
static_assert(FunctionName::bare("app::Model<int>::load<double>(double)::<lambda()>") == "load");
static_assert(FunctionName::bare("app::Model<int>::plain()::<lambda(int)>") == "plain");
static_assert(FunctionName::bare("void (* app::handler(int))(int)") == "handler");
static_assert(FunctionName::bare("int (* app::arr(int))[3]") == "arr");
static_assert(FunctionName::bare("std::function<void(int)> app::fnret()") == "fnret");
static_assert(FunctionName::bare("app::<lambda()>") == "lambda");
static_assert(FunctionName::bare("app::S::<lambda()>") == "lambda");
static_assert(FunctionName::bare("app::Box<int>::<lambda()>") == "lambda");
static_assert(FunctionName::bare("app::Box<void(int)>::<lambda()>") == "lambda");
static_assert(FunctionName::bare("app::withGenericLambda()::<lambda(auto:3)> [with auto:3 = int]") ==
              "withGenericLambda");
static_assert(FunctionName::bare("app::nested()::<lambda()>::<lambda()>") == "nested");
static_assert(FunctionName::bare("bool app::Op::operator<(const app::Op&) const") == "operator<");
static_assert(FunctionName::bare("bool app::Op::operator()(int) const") == "operator()");
static_assert(FunctionName::bare("app::S::operator bool() const") == "operator bool");
static_assert(FunctionName::bare("void app::Op::operator()(std::function<void(int)>)::<lambda()>") ==
              "operator()");
static_assert(FunctionName::bare("std::vector<int> app::Model<std::pair<int, int> >::rows<3>(int) const") ==
              "rows");

namespace {

namespace shapes {

template <class T> void apply(T) {
    auto step = [] { log("in a template", Level::debug); };
    step();
}
template <class T> struct Model {
    template <class U> void load(U) {
        auto step = [] { log("in a member template", Level::debug); };
        step();
    }
};
void target(int) {}
void (*handler(int))(int) {
    log("returning a function pointer", Level::debug);
    return &target;
}
struct Defaulted {
    int value = [] {
        log("in a default member initialiser", Level::debug);
        return 1;
    }();
};

} // namespace shapes

} // namespace

TEST(GlobalLog, EveryShapeOfFunctionGivesAShortName) {
    // GIVEN a sink on the shared hub
    auto& hub = LogManager::shared();
    auto sink = std::make_shared<RecordingSink<3>>();
    sink->setLevels({Level::debug});
    ASSERT_TRUE(hub.add(sink));
    // WHEN code of each shape logs
    shapes::apply(1);
    shapes::Model<int>{}.load(2.0);
    shapes::handler(1);
    shapes::Defaulted defaulted;
    hub.flush();
    hub.removeAllSinks();
    // THEN each line names a short function, never a signature
    const std::vector<std::string> expected{"apply()", "load()", "handler()", "lambda()"};
    const auto messages = sink->messages();
    ASSERT_EQ(messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(messages[i].first.starts_with("log_call_test.cpp - " + expected[i] + " - line "))
            << messages[i].first;
    }
    EXPECT_EQ(defaulted.value, 1);
}
