/*
 * Holds the fixed list of translation-target labels the picker shows, each a flag, a blank and a
 * language name. It also strips the flag off a picked label, so only the blank and the name go on
 * to the Translate action.
 */
#include "actions/TranslationLanguages.h"

#include <QTextBoundaryFinder>

namespace brivane::actions {

// The function-local static is built on the first call and returned by reference, so every caller
// shares one list for the program's lifetime.
const QStringList& TranslationLanguages::labels() {
    static const QStringList list{
        QStringLiteral("🇬🇧 English"),    QStringLiteral("🇨🇳 Chinese (Mandarin)"),
        QStringLiteral("🇮🇳 Hindi"),      QStringLiteral("🇸🇦 Arabic"),
        QStringLiteral("🇪🇹 Amharic"),    QStringLiteral("🇦🇿 Azerbaijani"),
        QStringLiteral("🇧🇩 Bengali"),    QStringLiteral("🇧🇬 Bulgarian"),
        QStringLiteral("🇲🇲 Burmese"),    QStringLiteral("🇭🇷 Croatian"),
        QStringLiteral("🇨🇿 Czech"),      QStringLiteral("🇩🇰 Danish"),
        QStringLiteral("🇳🇱 Dutch"),      QStringLiteral("🇪🇪 Estonian"),
        QStringLiteral("🇮🇷 Farsi"),      QStringLiteral("🇫🇮 Finnish"),
        QStringLiteral("🇫🇷 French"),     QStringLiteral("🇩🇪 German"),
        QStringLiteral("🇬🇷 Greek"),      QStringLiteral("🇮🇳 Gujarati"),
        QStringLiteral("🇮🇱 Hebrew"),     QStringLiteral("🇭🇺 Hungarian"),
        QStringLiteral("🇮🇩 Indonesian"), QStringLiteral("🇮🇹 Italian"),
        QStringLiteral("🇯🇵 Japanese"),   QStringLiteral("🇮🇳 Kannada"),
        QStringLiteral("🇰🇷 Korean"),     QStringLiteral("🇱🇻 Latvian"),
        QStringLiteral("🇱🇹 Lithuanian"), QStringLiteral("🇲🇾 Malay"),
        QStringLiteral("🇮🇳 Malayalam"),  QStringLiteral("🇮🇳 Marathi"),
        QStringLiteral("🇳🇴 Norwegian"),  QStringLiteral("🇵🇱 Polish"),
        QStringLiteral("🇵🇹 Portuguese"), QStringLiteral("🇷🇴 Romanian"),
        QStringLiteral("🇷🇺 Russian"),    QStringLiteral("🇷🇸 Serbian"),
        QStringLiteral("🇱🇰 Sinhala"),    QStringLiteral("🇸🇰 Slovak"),
        QStringLiteral("🇪🇸 Spanish"),    QStringLiteral("🇰🇪 Swahili"),
        QStringLiteral("🇸🇪 Swedish"),    QStringLiteral("🇵🇭 Tagalog"),
        QStringLiteral("🇮🇳 Tamil"),      QStringLiteral("🇮🇳 Telugu"),
        QStringLiteral("🇹🇭 Thai"),       QStringLiteral("🇹🇷 Turkish"),
        QStringLiteral("🇺🇦 Ukrainian"),  QStringLiteral("🇻🇳 Vietnamese"),
    };
    return list;
}

QString TranslationLanguages::languageFromLabel(const QString& label) {
    if (label.isEmpty()) {
        return {};
    }
    // A grapheme boundary finder treats a two-code-point flag as one user-perceived character, so
    // the first boundary falls right after it. For "🇬🇧 English" the flag is four UTF-16 units, end
    // is 4, and mid(4) gives " English".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, label);
    const qsizetype end = finder.toNextBoundary();
    // A finder that reports no boundary (-1) or one at zero gives an empty result rather than the
    // whole label.
    if (end <= 0) {
        return {};
    }
    return label.mid(end);
}

} // namespace brivane::actions
