#pragma once

namespace brivane::account {

// Which field of the login form has the keyboard focus.
enum class FocusedField {
    username, // the e-mail field
    password,
};

} // namespace brivane::account
