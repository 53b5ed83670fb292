/*
 * Builds the instruction text sent with a captured picture, one fixed sentence per action kind;
 * only Translate and Rewrite splice in a value taken from the action.
 */
#include "actions/CaptureAction.h"

namespace brivane::actions {

QString CaptureAction::instruction() const {
    switch (kind_) {
    case Kind::Translate:
        // toLang_ keeps its leading blank, so " English" yields "Translate this text to English"
        // with exactly one space.
        return QStringLiteral("Translate this text to ") + toLang_;
    case Kind::Rewrite:
        return QStringLiteral("Rewrite this text with a more ") + rewriteStyleCaseName(style_) +
               QStringLiteral(" tone. Don\u2019t acknowledge my instruction, simply execute it.");
    case Kind::Explain:
        return QStringLiteral(
            "Explain this briefly and clearly for someone who has no prior knowledge of the topic. "
            "Help the reader relate to the topic. Keep your reply to less than 100 words.");
    case Kind::Answer:
        return QStringLiteral(
            "Identify the question, problem, or equation here and solve it. Start with a brief list "
            "of the steps you will follow, then solve.");
    }
    return {};
}

} // namespace brivane::actions
