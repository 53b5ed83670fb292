#pragma once

#include <QString>

namespace brivane::platform {

// The reverse-domain name the program declared as its desktop file name (keyring service, autostart
// entry, lock name); the application name when it declared none.
QString applicationIdentity();

} // namespace brivane::platform
