#pragma once

namespace brivane::app {

// Asks for the login window; posted by the Account tab's "Sign In", observed by start-up.
inline constexpr const char* kShowLoginWindowNotification = "brivane.showLoginWindow";

} // namespace brivane::app
