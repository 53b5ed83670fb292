/*
 * Maps an action's kind to the history's prompt type text.
 */
#include "account/PromptType.h"

namespace brivane::account {

QString promptTypeText(const capture::OAIPromts& prompt) {
    switch (prompt.kind()) {
    case capture::OAIPromts::Kind::Translate:
        return QStringLiteral("translate");
    case capture::OAIPromts::Kind::Rewrite:
        return QStringLiteral("rewrite");
    case capture::OAIPromts::Kind::Explain:
        return QStringLiteral("explain");
    case capture::OAIPromts::Kind::Answer:
        return QStringLiteral("answer");
    }
    // Reached only for a kind value outside the four listed; it is stored as "answer".
    return QStringLiteral("answer");
}

} // namespace brivane::account
