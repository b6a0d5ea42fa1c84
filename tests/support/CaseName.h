#pragma once
// A parameterised case is named once, by the `PrintTo` beside its type: the
// test's name, ctest's name and a failure's "GetParam() = ..." all read it.
//   void PrintTo(const BankCase& c, std::ostream* os) { *os << c.id; }
//   INSTANTIATE_TEST_SUITE_P(Cases, CarFinishBanking, ValuesIn(kBankCases), CaseName());
// What it prints must be a test name: letters, digits and underscores.

#include <string>

#include <gtest/gtest.h>

namespace pb::test {

struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return ::testing::PrintToString(p.param);
    }
};

}  // namespace pb::test
