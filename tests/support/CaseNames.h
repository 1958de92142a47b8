#pragma once
// Readable names for the cases of a parameterised test: the table row's own
// name (a member `name`), or the text of a text parameter, made fit for a
// test name (letters, digits and '_').
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <type_traits>

namespace testsupport {

inline std::string CaseNameText(std::string n, size_t index)
{
    for (char &c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n.empty() ? "Case" + std::to_string(index) : n;
}

struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P> &info) const
    {
        if constexpr (requires { std::string(info.param.name); })
            return CaseNameText(std::string(info.param.name), info.index);
        else if constexpr (std::is_convertible_v<P, std::string>)
            return CaseNameText(std::string(info.param), info.index);
        else
            return "Case" + std::to_string(info.index);
    }
};

}  // namespace testsupport
