#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace brivane::account {

// The signed-in user as the program sees it. `uid` is the backend user id as upper-case UUID text
// (36 characters, four hyphens); the same text is the history row's user_id and the first folder of
// an uploaded picture, so its case matters.
struct AppUser {
    QString uid;
    std::optional<QString> email;

    friend bool operator==(const AppUser&, const AppUser&) = default;
};

} // namespace brivane::account

Q_DECLARE_METATYPE(brivane::account::AppUser)
Q_DECLARE_METATYPE(std::optional<brivane::account::AppUser>)
