#pragma once

#include <string_view>

namespace brivane::logger {

// The bare name of a function from the compiler's full signature, as std::source_location gives
// it: "refresh" from "brivane::platform::HotKeyStatus brivane::platform::KeyboardShortcuts::refresh(
// const QString&)". A lambda gives the name of the function it sits in; a coroutine's frame
// function gives the coroutine's name. Works at compile time.
class FunctionName {
  public:
    static constexpr std::string_view bare(std::string_view signature) noexcept {
        std::string_view s = signature;
        if (const auto lambda = s.find("::<lambda"); lambda != std::string_view::npos) {
            s = s.substr(0, lambda);
        }
        if (const auto with = s.find(" [with "); with != std::string_view::npos) {
            s = s.substr(0, with);
        }
        const auto close = s.rfind(')');
        if (close == std::string_view::npos) {
            return signature;
        }
        // The parameter list: the parenthesis that matches the last one.
        std::size_t open = close;
        for (int depth = 0;; --open) {
            if (s[open] == ')') {
                ++depth;
            } else if (s[open] == '(' && --depth == 0) {
                break;
            }
            if (open == 0) {
                return signature;
            }
        }
        std::size_t end = open;
        if (const auto op = s.rfind("operator", end);
            op != std::string_view::npos && op + 8 <= end && (op == 0 || isNameBoundary(s[op - 1]))) {
            if (op + 8 == end || !isIdentifier(s[op + 8])) {
                return s.substr(op, end - op); // operator==, operator() and the like
            }
        }
        std::size_t begin = end;
        while (begin > 0 && (isIdentifier(s[begin - 1]) || s[begin - 1] == '~')) {
            --begin;
        }
        return begin == end ? signature : s.substr(begin, end - begin);
    }

  private:
    static constexpr bool isIdentifier(char c) noexcept {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    static constexpr bool isNameBoundary(char c) noexcept {
        return c == ' ' || c == ':' || c == '*' || c == '&';
    }
};

} // namespace brivane::logger
