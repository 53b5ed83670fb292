/*
 * A value passes only if it is non-empty and every character lies in 0x21–0x7E; spaces, control
 * characters and non-ASCII are refused.
 */
#include "services/HeaderValue.h"

namespace brivane::services {

bool HeaderValue::isSendable(const QString& value) {
    if (value.isEmpty()) {
        return false;
    }
    for (const QChar c : value) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace brivane::services
