#pragma once

#include <QString>

namespace brivane::services {

// One setting of an outside service (address, key, id): the environment variable when it is set,
// else the value given at build time, both trimmed. A variable that is set but empty wins too: it
// switches the service off, also in a build that has a default.
class ServiceSetting {
  public:
    static QString value(const char* variable, const char* buildValue);
};

} // namespace brivane::services
