#pragma once

#include "actions/CaptureAction.h"

#include <QString>

namespace brivane::actions {

// The history's prompt type of an action: "translate", "rewrite", "explain" or "answer". Only the
// action counts; the language of a translation and the tone of a rewrite are not stored.
QString promptTypeText(const actions::CaptureAction& prompt);

} // namespace brivane::actions
