#pragma once

#include <string>
#include <string_view>

namespace brivane::logger::detail {

// Strict UTF-8 checks (no overlong forms, no surrogates, nothing above U+10FFFF) and repair: each
// maximal ill-formed part becomes U+FFFD, as the Unicode standard recommends.
class Utf8Text {
  public:
    static bool isValid(std::string_view text) noexcept;
    // The text with every ill-formed part replaced; valid text comes back unchanged.
    static std::string repaired(std::string_view text);
    // Appends `text` repaired to `out`, without a copy when it is valid (the common case).
    static void appendRepaired(std::string& out, std::string_view text);

  private:
    // Length of the well-formed sequence at `at`, or 0 with `invalid` set to the bytes to replace.
    static std::size_t sequenceLength(std::string_view text, std::size_t at, std::size_t& invalid) noexcept;
};

} // namespace brivane::logger::detail
