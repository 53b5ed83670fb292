// The coding of history rows and of the id that comes back.
#include "account/PromptEntryDTO.h"
#include "account/PromptEntryResponseDTO.h"
#include "services/SupabaseError.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using brivane::account::PromptEntryDTO;
using brivane::account::PromptEntryResponseDTO;
using brivane::services::SupabaseError;

QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(PromptEntryDTO, WritesFourMembersAndNeverAnId) {
    // GIVEN a row that even has an id
    PromptEntryDTO entry;
    entry.id = QStringLiteral("should-not-be-sent");
    entry.createdAt = QDateTime(QDate(2025, 1, 31), QTime(9, 5, 7, 950), Qt::UTC);
    entry.userId = QStringLiteral("5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B");
    entry.promptType = QStringLiteral("translate");
    entry.result = QString();

    // WHEN it is encoded
    const QJsonObject json = entry.toJson();

    // THEN it has exactly the four members, the date in whole seconds UTC with "Z", the empty result kept
    EXPECT_EQ(json, (QJsonObject{{"created_at", "2025-01-31T09:05:07Z"},
                                 {"user_id", "5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B"},
                                 {"prompt_type", "translate"},
                                 {"result", ""}}));
    EXPECT_FALSE(json.contains("id"));
}

TEST(PromptEntryDTO, DatesAreWrittenInUtcWhateverTheirZone) {
    // GIVEN a moment given in UTC+02:00 / WHEN written / THEN in UTC
    const QDateTime local(QDate(2025, 1, 31), QTime(11, 5, 7), Qt::OffsetFromUTC, 2 * 3600);
    EXPECT_EQ(PromptEntryDTO::dateText(local), QStringLiteral("2025-01-31T09:05:07Z"));
}

TEST(PromptEntryDTO, ReadingNeedsTheFourMembersAndTakesIdOnlyAsText) {
    // GIVEN rows with and without an id / WHEN read / THEN the id is text or none
    const PromptEntryDTO withId = PromptEntryDTO::fromJson(parse(
        R"({"id":"e1","created_at":"2025-01-31T09:05:07Z","user_id":"U","prompt_type":"answer","result":"r"})"));
    EXPECT_EQ(withId.id, QStringLiteral("e1"));
    EXPECT_EQ(withId.createdAt, QDateTime(QDate(2025, 1, 31), QTime(9, 5, 7), Qt::UTC));
    const PromptEntryDTO nullId = PromptEntryDTO::fromJson(parse(
        R"({"id":null,"created_at":"2025-01-31T09:05:07Z","user_id":"U","prompt_type":"answer","result":"r"})"));
    EXPECT_EQ(nullId.id, std::nullopt);
    // AND a missing member is an error
    EXPECT_THROW(PromptEntryDTO::fromJson(
                     parse(R"({"created_at":"2025-01-31T09:05:07Z","user_id":"U","result":"r"})")),
                 SupabaseError);
}

TEST(PromptEntryResponseDTO, IdIsTextOrNoneAndAnythingElseIsAnError) {
    // GIVEN the shapes the backend may return
    struct Case {
        const char* body;
        std::optional<QString> id;
        bool fails;
    };
    const std::vector<Case> cases{
        {R"({"id":"7b0e5c1a-0000-4000-8000-000000000001"})",
         QStringLiteral("7b0e5c1a-0000-4000-8000-000000000001"), false},
        {R"({})", std::nullopt, false},
        {R"({"id":null})", std::nullopt, false},
        {R"({"id":42})", std::nullopt, true},
        {R"({"id":true})", std::nullopt, true},
        {R"({"id":["x"]})", std::nullopt, true},
        // text that is not exactly a UUID: it would reach the log and the storage path
        {R"({"id":"7b0e5c1a\n[Selvo-Logger] [ERROR 2025-01-01 00:00:00] Forged"})", std::nullopt, true},
        {R"({"id":"7b0e5c1a-0000-4000-8000-000000000001/../x"})", std::nullopt, true},
        {R"({"id":"7b0e5c1a-0000-4000-8000-00000000000"})", std::nullopt, true},
        {R"({"id":""})", std::nullopt, true},
    };
    for (const Case& c : cases) {
        // WHEN decoded / THEN as expected
        if (c.fails) {
            EXPECT_THROW(PromptEntryResponseDTO::fromJson(parse(c.body)), SupabaseError) << c.body;
        } else {
            EXPECT_EQ(PromptEntryResponseDTO::fromJson(parse(c.body)).id, c.id) << c.body;
        }
    }
}

TEST(PromptEntryResponseDTO, WritesIdOnlyWhenPresent) {
    EXPECT_EQ(PromptEntryResponseDTO{}.toJson(), QJsonObject());
    EXPECT_EQ(PromptEntryResponseDTO{QStringLiteral("a")}.toJson(), (QJsonObject{{"id", "a"}}));
}

} // namespace
