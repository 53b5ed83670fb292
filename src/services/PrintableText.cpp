/*
 * Drops the bidirectional controls from the text, then turns every remaining control or
 * line-separator unit into a space.
 */
#include "services/PrintableText.h"

namespace brivane::services {

QString PrintableText::of(QString text) {
    text.removeIf([](QChar c) { return isBidiControl(c.unicode()); });
    for (QChar& c : text) {
        if (isControl(c.unicode()) || isLineSeparator(c.unicode())) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

} // namespace brivane::services
