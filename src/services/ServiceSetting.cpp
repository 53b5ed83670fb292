/*
 * Reads the variable whenever it exists, even if it is empty, and otherwise the build value; both
 * are trimmed.
 */
#include "services/ServiceSetting.h"

#include <QtGlobal>

namespace brivane::services {

QString ServiceSetting::value(const char* variable, const char* buildValue) {
    if (qEnvironmentVariableIsSet(variable)) {
        return qEnvironmentVariable(variable).trimmed();
    }
    return QString::fromUtf8(buildValue).trimmed();
}

} // namespace brivane::services
