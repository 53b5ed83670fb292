#pragma once

#include <cstddef>
#include <string_view>

namespace brivane::logger {

// The bare name of a function from the compiler's full signature, as std::source_location gives
// it: "refresh" from "brivane::platform::HotKeyStatus brivane::platform::KeyboardShortcuts::refresh(
// const QString&)". Works at compile time.
//
// The name is the one the parameter list follows. Template arguments are left out ("apply" from
// "app::apply<int>(int)"); a function that returns a function pointer has its parameter list inside
// parentheses ("void (* app::handler(int))(int)"), so of the candidates the least nested one wins,
// and of those the last (a member of a class local to a function). A lambda gives the name of the
// function it sits in; one outside any function (at namespace scope, in a default member
// initialiser) gives "lambda". A coroutine's frame function gives the coroutine's name.
class FunctionName {
  public:
    static constexpr std::string_view bare(std::string_view signature) noexcept {
        std::string_view s = signature;
        if (const auto with = s.find(" [with "); with != std::string_view::npos) {
            s = s.substr(0, with);
        }
        const auto lambda = s.find("::<lambda");
        if (lambda != std::string_view::npos) {
            s = s.substr(0, lambda);
        }
        if (const auto op = operatorName(s); !op.empty()) {
            return op;
        }
        if (const auto name = nameBeforeParameters(s); !name.empty()) {
            return name;
        }
        return lambda != std::string_view::npos ? std::string_view("lambda") : signature;
    }

  private:
    static constexpr bool isIdentifier(char c) noexcept {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    static constexpr bool isNameBoundary(char c) noexcept {
        return c == ' ' || c == ':' || c == '*' || c == '&';
    }

    // "operator==", "operator()", "operator bool": the last operator that a parameter list follows.
    static constexpr std::string_view operatorName(std::string_view s) noexcept {
        constexpr std::string_view kOperator = "operator";
        for (auto at = s.rfind(kOperator); at != std::string_view::npos;
             at = at == 0 ? std::string_view::npos : s.rfind(kOperator, at - 1)) {
            const std::size_t after = at + kOperator.size();
            if ((at > 0 && !isNameBoundary(s[at - 1])) || (after < s.size() && isIdentifier(s[after]))) {
                continue; // part of a longer name
            }
            const std::size_t end = s.substr(after).starts_with("()") ? after + 2 : s.find('(', after);
            if (end != std::string_view::npos && end < s.size() && s[end] == '(') {
                return s.substr(at, end - at);
            }
        }
        return {};
    }

    // The identifier that ends at `end` (a destructor keeps its "~"), or nothing.
    static constexpr std::string_view identifierEndingAt(std::string_view s, std::size_t end) noexcept {
        std::size_t begin = end;
        while (begin > 0 && (isIdentifier(s[begin - 1]) || s[begin - 1] == '~')) {
            --begin;
        }
        return s.substr(begin, end - begin);
    }

    // The name before the least nested parameter list (the last of those), skipping template
    // arguments; nothing when no parenthesis follows a name.
    static constexpr std::string_view nameBeforeParameters(std::string_view s) noexcept {
        std::string_view best;
        int bestDepth = 0;
        int angles = 0;
        int parens = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '<') {
                ++angles;
            } else if (c == '>') {
                angles -= angles > 0 ? 1 : 0;
            } else if (c == ')') {
                parens -= parens > 0 ? 1 : 0;
            } else if (c == '(') {
                if (angles == 0 && i > 0 && (best.empty() || parens <= bestDepth)) {
                    if (const auto name = nameEndingAt(s, i); !name.empty()) {
                        best = name;
                        bestDepth = parens;
                    }
                }
                ++parens;
            }
        }
        return best;
    }

    // The name right before the parenthesis at `open`: an identifier, or one with template arguments.
    static constexpr std::string_view nameEndingAt(std::string_view s, std::size_t open) noexcept {
        std::size_t end = open;
        if (s[end - 1] == '>') {
            int depth = 0;
            for (std::size_t j = end - 1;; --j) {
                if (s[j] == '>') {
                    ++depth;
                } else if (s[j] == '<' && --depth == 0) {
                    end = j;
                    break;
                }
                if (j == 0) {
                    return {};
                }
            }
        }
        if (end == 0 || !isIdentifier(s[end - 1])) {
            return {};
        }
        return identifierEndingAt(s, end);
    }
};

} // namespace brivane::logger
