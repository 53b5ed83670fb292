// A record's identity: equal by header then body, and hashed from both, so equal records hash alike.
#include "brivane/logger/LogFileRecord.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <unordered_set>

using brivane::logger::LogFileRecord;

namespace {

// Records made of a few realistic pieces, so that equal records and near misses both come up.
LogFileRecord randomRecord(std::mt19937& random) {
    static const std::vector<std::string> headers{"[INFO 2024-01-02 03:04:05]",
                                                  "[ERROR 2024-01-02 03:04:05]",
                                                  "[INFO 2024-01-02 03:04:06]",
                                                  "[DEBUG",
                                                  "",
                                                  "]"};
    static const std::vector<std::string> bodies{"hello\n",   "hello",          "",         "\n", "héllo\n",
                                                 "he\nllo\n", "[Selvo-Logger]", "hello\n\n"};
    return {headers[random() % headers.size()], bodies[random() % bodies.size()]};
}

} // namespace

TEST(LogFileRecord, EqualRecordsHashAlikeAndEqualityGoesByHeaderThenBody) {
    std::mt19937 random(7);
    const std::hash<LogFileRecord> hash;
    std::vector<LogFileRecord> records;
    for (int i = 0; i < 400; ++i) {
        records.push_back(randomRecord(random));
    }
    // GIVEN every pair of generated records
    std::set<std::pair<std::size_t, std::size_t>> unequalHashes;
    int unequalPairs = 0, collisions = 0;
    for (const auto& a : records) {
        for (const auto& b : records) {
            const bool equal = a.header == b.header && a.body == b.body;
            // THEN equality is that of both fields, and equal records hash alike
            ASSERT_EQ(a == b, equal) << a.header << "|" << a.body << " / " << b.header << "|" << b.body;
            if (equal) {
                ASSERT_EQ(hash(a), hash(b));
            } else {
                ++unequalPairs;
                collisions += hash(a) == hash(b) ? 1 : 0;
            }
        }
    }
    // AND different records practically never share a hash
    EXPECT_GT(unequalPairs, 0);
    EXPECT_EQ(collisions, 0);
}

TEST(LogFileRecord, WhereTheHeaderEndsIsPartOfTheIdentity) {
    // GIVEN two records whose texts join to the same bytes
    const LogFileRecord a{"[INFO]", " hello\n"};
    const LogFileRecord b{"[INFO] ", "hello\n"};
    const LogFileRecord c{"hello\n", "[INFO] "};
    // THEN they are different rows, and a set keeps each record once
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<LogFileRecord>{}(a), std::hash<LogFileRecord>{}(b));
    EXPECT_NE(std::hash<LogFileRecord>{}(b), std::hash<LogFileRecord>{}(c));
    const std::unordered_set<LogFileRecord> rows{a, b, c, a, LogFileRecord{"[INFO]", " hello\n"}};
    EXPECT_EQ(rows.size(), 3U);
}
