/*
 * Maps an action to the lowercase prompt-type word stored with a history row; the translation
 * language and rewrite tone play no part.
 */
#include "actions/PromptType.h"

namespace brivane::actions {

QString promptTypeText(const actions::CaptureAction& prompt) {
    switch (prompt.kind()) {
    case actions::CaptureAction::Kind::Translate:
        return QStringLiteral("translate");
    case actions::CaptureAction::Kind::Rewrite:
        return QStringLiteral("rewrite");
    case actions::CaptureAction::Kind::Explain:
        return QStringLiteral("explain");
    case actions::CaptureAction::Kind::Answer:
        return QStringLiteral("answer");
    }
    // A Kind value outside the four named ones is stored as "answer".
    return QStringLiteral("answer");
}

} // namespace brivane::actions
