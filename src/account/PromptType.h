#pragma once

#include "capture/OAIPromts.h"

#include <QString>

namespace brivane::account {

// The history's prompt type of an action: "translate", "rewrite", "explain" or "answer". Only the
// action counts; the language of a translation and the tone of a rewrite are not stored.
QString promptTypeText(const capture::OAIPromts& prompt);

} // namespace brivane::account
