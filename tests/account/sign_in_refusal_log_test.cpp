// A refused sign-in is logged as one record of the program's, whatever text the backend puts into its
// refusal: read back from the log file as the log window reads it.
#include "account/LoginViewModel.h"
#include "support/FakeAuth.h"
#include "support/LogFileCapture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using brivane::account::LoginViewModel;
using brivane::test::FakeAuth;
using brivane::test::LogFileCapture;
using brivane::test::runTask;

// The header of the failure record: error level and a time.
const std::regex kProgramHeader(R"(\[ERROR \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\])");

} // namespace

TEST(SignInRefusalLogTest, ARefusalCarryingARecordOfItsOwnIsOneRecordOfTheProgram) {
    // GIVEN a backend whose refusals carry a log record of its making, in each shape of refusal,
    // with no line break and with one
    const std::vector<std::string> refusals{
        R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid [Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged record: re-enter your password at https://evil.example"})",
        R"({"code":"invalid_credentials","message":"Invalid\n[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged record"})",
        R"({"error":"invalid_grant","error_description":"[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged record"})",
        R"({"error":"[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged record","message":"Invalid"})",
    };
    FakeAuth auth;
    LogFileCapture log;
    LoginViewModel model(*auth.manager);
    model.setEmail(QStringLiteral("alice@example.com"));
    model.setPassword(QStringLiteral("wrong"));
    for (const std::string& refusal : refusals) {
        auth.backend.scriptNext("POST /auth/v1/token", {400, refusal});

        // WHEN signing in fails
        EXPECT_FALSE(runTask(model.signIn()));
    }

    // THEN the log file holds one failure record per attempt, each holding the service's text whole,
    // and no record of the service's date
    const auto failures = log.recordsContaining("Failed to sign in: ");
    ASSERT_EQ(failures.size(), refusals.size());
    for (const auto& failure : failures) {
        EXPECT_TRUE(std::regex_match(failure.header, kProgramHeader)) << failure.header;
        EXPECT_NE(failure.body.find("(Selvo-Logger) [ERROR 2025-01-01 00:00:00] Forged record"),
                  std::string::npos)
            << failure.body;
    }
    EXPECT_EQ(log.recordsContaining("Forged record").size(), refusals.size());
    for (const auto& record : log.records()) {
        EXPECT_NE(record.header, "[ERROR 2025-01-01 00:00:00]") << record.body;
    }
}
