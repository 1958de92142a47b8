#pragma once
// Readable names for the cases of a parameterised test: the table row's own
// name (a member `name`), or the text of a text parameter, made fit for a
// test name (letters, digits and '_'); and the row printed as its name when
// it fails. Every test program includes this header first (tests/CMakeLists.txt).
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

// A row that carries its case's name.
template <class P>
concept NamedCase = std::is_class_v<P> && requires(const P &row) { std::string(row.name); };

}  // namespace testsupport

// A failing row of a table is told by its case's name, not by a dump of its
// parameter's bytes (gtest prints the parameter beside the test's name).
namespace testing::internal {
template <testsupport::NamedCase P>
class UniversalPrinter<P> {
public:
    static void Print(const P &row, ::std::ostream *os) { *os << std::string(row.name); }
};
}  // namespace testing::internal
