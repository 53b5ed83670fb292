#include "services/PrintableText.h"

namespace brivane::services {

QString PrintableText::of(QString text) {
    for (QChar& c : text) {
        if (isControl(c.unicode())) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

} // namespace brivane::services
