#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace brivane::test {

// Names the cases of a parameterized test after their `name` field; GoogleTest accepts only
// letters, digits and '_' there, so every other character becomes '_'.
struct TestCaseName {
    static std::string of(std::string_view text) {
        std::string name(text);
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    }

    template <class Info> std::string operator()(const Info& info) const { return of(info.param.name); }
};

} // namespace brivane::test
