// Reading the readable part of the backend's error answers, in every shape its services use.
#include "services/SupabaseHttp.h"

#include <gtest/gtest.h>

namespace {

using brivane::services::SupabaseHttp;

TEST(SupabaseHttpErrorDetails, EveryServiceShapeGivesStatusCodeAndMessage) {
    struct Case {
        int status;
        const char* body;
        int expectedStatus;
        const char* code;
        const char* message;
    };
    // GIVEN the error bodies of auth (three generations), rest and storage, and non-JSON answers
    const std::vector<Case> cases{
        {400, R"({"code":"invalid_credentials","message":"Invalid login credentials"})", 400,
         "invalid_credentials", "Invalid login credentials"},
        {400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})", 400,
         "invalid_grant", "Invalid login credentials"},
        {400, R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})", 400,
         "invalid_credentials", "Invalid login credentials"},
        {406,
         R"({"code":"PGRST116","details":"The result contains 0 rows","hint":null,"message":"JSON object requested, multiple (or no) rows returned"})",
         406, "PGRST116", "JSON object requested, multiple (or no) rows returned"},
        {400,
         R"({"statusCode":"409","code":"ResourceAlreadyExists","error":"Duplicate","message":"The resource already exists"})",
         409, "ResourceAlreadyExists", "The resource already exists"},
        {400, R"({"statusCode":"404","error":"Bucket not found","message":"Bucket not found"})", 404, "",
         "Bucket not found"},
        {401, R"({"message":"Invalid API key"})", 401, "", "Invalid API key"},
        {502, "<html><body>Bad Gateway</body></html>", 502, "", "an answer that is not JSON"},
        {500, "", 500, "", "no details given"},
        {400, R"({"statusCode":"banana","message":"odd"})", 400, "", "odd"},
    };
    for (const Case& c : cases) {
        // WHEN the details are read
        const auto details = SupabaseHttp::errorDetails({c.status, QByteArray(c.body)});
        // THEN status (the body's for storage), code and message are as the service meant them
        EXPECT_EQ(details.status, c.expectedStatus) << c.body;
        EXPECT_EQ(details.code, QString::fromUtf8(c.code)) << c.body;
        EXPECT_EQ(details.message, QString::fromUtf8(c.message)) << c.body;
    }
}

} // namespace
