#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivane::logger::detail {

// A 128-bit identifier, for example the session id of the web sink.
class Uuid {
  public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() noexcept = default; // all zeros
    explicit constexpr Uuid(const Bytes& bytes) noexcept : bytes_(bytes) {}

    // A new random (version 4) id.
    static Uuid random();
    // Parses the 8-4-4-4-12 hexadecimal form, in either letter case.
    static std::optional<Uuid> fromText(std::string_view text);

    const Bytes& bytes() const noexcept { return bytes_; }
    // The standard form in upper case: 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12.
    std::string text() const;

    bool operator==(const Uuid&) const = default;

  private:
    Bytes bytes_{};
};

} // namespace brivane::logger::detail
