#pragma once

namespace brivane::capture {

// Which list the picker shows: the languages to translate into, or the rewrite tones.
enum class PickerMode { languages, rewriteStyle };

} // namespace brivane::capture
