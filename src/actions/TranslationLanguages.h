#pragma once

#include <QString>
#include <QStringList>

namespace brivane::actions {

// The languages a capture can be translated into, as the picker lists them: a flag, a blank and
// the name ("🇬🇧 English").
class TranslationLanguages {
  public:
    static const QStringList& labels();

    // The label without its first user-perceived character (the flag, two code points), so the
    // blank stays: "🇬🇧 English" -> " English". Empty for an empty label.
    static QString languageFromLabel(const QString& label);
};

} // namespace brivane::actions
