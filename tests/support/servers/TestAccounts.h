#pragma once

#include "support/FakeBackend.h"

#include <QString>

namespace brivane::test {

// The accounts the tests sign in with, as the fake backend stores them (lower-case ids), and their
// ids as the program writes them everywhere (upper-case UUID text).
struct TestAccounts {
    static inline const FakeBackend::User kAlice{"5f2b1c3e-8a4d-4e6f-9b7a-1c2d3e4f5a6b", "alice@example.com",
                                                 "correct horse"};
    static inline const QString kAliceUid = QStringLiteral("5F2B1C3E-8A4D-4E6F-9B7A-1C2D3E4F5A6B");
    static inline const FakeBackend::User kBob{"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "bob@example.com",
                                               "b0b"};
    static inline const QString kBobUid = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

    // A user's e-mail and password as the sign-in calls take them.
    static QString email(const FakeBackend::User& user) {
        return QString::fromStdString(user.email.value_or(""));
    }
    static QString password(const FakeBackend::User& user) { return QString::fromStdString(user.password); }
};

} // namespace brivane::test
