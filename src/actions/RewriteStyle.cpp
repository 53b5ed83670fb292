/*
 * Gives each rewrite tone two texts: the emoji-prefixed label the tone picker shows and the bare
 * lowercase word the rewrite instruction uses. It also maps a picked label back to its tone.
 */
#include "actions/RewriteStyle.h"

namespace brivane::actions {

QString rewriteStyleLabel(RewriteStyle style) {
    switch (style) {
    case RewriteStyle::formal:
        return QStringLiteral("\U0001F3DB\uFE0F Formal");
    case RewriteStyle::conversational:
        return QStringLiteral("\U0001F4AC Conversational");
    case RewriteStyle::objective:
        return QStringLiteral("\u2696\uFE0F Objective");
    case RewriteStyle::authoritative:
        return QStringLiteral("\U0001F393 Authoritative");
    case RewriteStyle::provocative:
        return QStringLiteral("\U0001F525 Provocative");
    case RewriteStyle::academic:
        return QStringLiteral("\U0001F4DA Academic");
    }
    return {};
}

QString rewriteStyleCaseName(RewriteStyle style) {
    switch (style) {
    case RewriteStyle::formal:
        return QStringLiteral("formal");
    case RewriteStyle::conversational:
        return QStringLiteral("conversational");
    case RewriteStyle::objective:
        return QStringLiteral("objective");
    case RewriteStyle::authoritative:
        return QStringLiteral("authoritative");
    case RewriteStyle::provocative:
        return QStringLiteral("provocative");
    case RewriteStyle::academic:
        return QStringLiteral("academic");
    }
    return {};
}

// Searches all six tones in kAllRewriteStyles, comparing against the same rewriteStyleLabel
// output, so the picker text and this lookup stay in step. Any label text that function does not
// produce, such as one missing its emoji or differing in case, gives nullopt.
std::optional<RewriteStyle> rewriteStyleFromLabel(const QString& label) {
    for (RewriteStyle style : kAllRewriteStyles) {
        if (rewriteStyleLabel(style) == label) {
            return style;
        }
    }
    return std::nullopt;
}

} // namespace brivane::actions
