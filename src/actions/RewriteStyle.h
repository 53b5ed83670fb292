#pragma once

#include <QString>

#include <array>
#include <optional>

namespace brivane::actions {

// The six tones a text can be rewritten in. The label is what the tone picker shows; the case
// name is what the rewrite instruction says.
enum class RewriteStyle { formal, conversational, objective, authoritative, provocative, academic };

inline constexpr std::array<RewriteStyle, 6> kAllRewriteStyles{
    RewriteStyle::formal,        RewriteStyle::conversational, RewriteStyle::objective,
    RewriteStyle::authoritative, RewriteStyle::provocative,    RewriteStyle::academic};

// "🏛️ Formal", "💬 Conversational", ... (the raw value).
QString rewriteStyleLabel(RewriteStyle style);
// "formal", "conversational", ...
QString rewriteStyleCaseName(RewriteStyle style);
// The tone whose label equals `label` exactly, byte for byte.
std::optional<RewriteStyle> rewriteStyleFromLabel(const QString& label);

} // namespace brivane::actions
