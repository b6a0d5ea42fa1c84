// The browser build's decimal reader against the C library's strtod/strtof
// (glibc here, correctly rounded): the same bits and the same end for
// boundary cases, halfway cases that need every digit, text that is not a
// number, and many generated numbers of each of those kinds.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/content/DecimalNumber.h"

namespace pb::test {
namespace {

template <typename T>
std::uint64_t BitsOf(T v) {
    if (std::isnan(v)) {
        return 0x7ff8;  // any NaN: the payload of "nan(...)" is not read
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    return bits;
}

// The same value, end and errno as the C library, as doubles and as floats.
template <typename T>
void ExpectSame(const std::string& text, T (*library)(const char*, char**),
                T (*ours)(const char*, char**)) {
    char* libraryEnd = nullptr;
    char* ourEnd = nullptr;
    errno = 0;
    const T expected = library(text.c_str(), &libraryEnd);
    const int libraryErrno = errno;
    errno = 0;
    const T got = ours(text.c_str(), &ourEnd);
    EXPECT_EQ(BitsOf(got), BitsOf(expected));
    EXPECT_EQ(ourEnd - text.c_str(), libraryEnd - text.c_str());
    EXPECT_EQ(errno, libraryErrno);
}

void ExpectSameAsLibrary(const std::string& text) {
    SCOPED_TRACE(text.substr(0, 120));
    ExpectSame<double>(text, std::strtod, DecimalToDouble);
    ExpectSame<float>(text, std::strtof, DecimalToFloat);
}

TEST(DecimalNumber, ReadsLikeTheCLibrary) {
    const char* cases[] = {
        // what the content writes
        "0", "-0", "1", "1.17", "2.38", "-14", "0.1", "0.0005", "1e-3", "45.000",
        // largest, overflow, the rounding edge of the largest
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e309",
        "3.4028235e38", "3.4028236e38", "1e400", "-1e400",
        // smallest normal and subnormal, the halfway to zero, underflow
        "2.2250738585072011e-308", "2.2250738585072014e-308", "4.9406564584124654e-324",
        "2.4703282292062327e-324", "2.4703282292062328e-324", "1.4e-45", "7e-46", "1e-400",
        // exact halfway between two doubles: ties to even, and just above
        "9007199254740993", "9007199254740995", "9007199254740993.0000000000000000001",
        "1.000000059604644775390625", "1.000000059604644775390625000000000000000001",
        "123456789012345678901234567890", "1e23", "8.98846567431158e307",
        // shapes: white space, signs, points, exponents without digits
        "  12", "\t\n+.5", "1.", ".5e1", "1.e3", "00012.50", "1e", "1e+", "1e-x", "5E+2",
        // not numbers, or not all of them
        "", ".", "-", "e5", "+-1", "abc", "1.2.3", "12abc",
        // the words
        "inf", "-Infinity", "INFINITE", "infinit", "nan", "-NaN", "nan(123)", "nanx"};
    for (const char* text : cases) {
        ExpectSameAsLibrary(text);
    }
}

TEST(DecimalNumber, OutOfRangeSetsErange) {
    errno = 0;
    EXPECT_EQ(DecimalToDouble("1e400", nullptr), HUGE_VAL);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    EXPECT_EQ(DecimalToDouble("-1e-400", nullptr), 0.0);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
    EXPECT_EQ(DecimalToDouble("0e999999", nullptr), 0.0);
    EXPECT_EQ(errno, 0);
    // the same against the library, with exponents far beyond any range
    for (const char* text :
         {"1e-320", "4.9406564584124654e-324", "1e-5000", "1e5000", "123e-100000", "9e+100000",
          "0.0e-99999", "1e-38", "1e-46",
          // just below the smallest normal: rounds up to it, tiny or not
          "2.2250738585072012e-308", "2.225073858507201e-308", "1.1754942e-38", "1.17549433e-38"}) {
        ExpectSameAsLibrary(text);
    }
}

TEST(DecimalNumber, HexadecimalIsNotRead) {
    char* end = nullptr;
    const char* text = "0x1p3";
    EXPECT_EQ(DecimalToDouble(text, &end), 0.0);
    EXPECT_EQ(end, text + 1);
}

// Generated: doubles (a sixth of them subnormal) printed to 1-20 digits;
// exact midpoints between neighbouring doubles and floats (up to ~770
// digits), alone and nudged up by a last digit; short decimals with
// exponents across the whole range; 20-800 random digits with exponents
// that put them anywhere from below the subnormals to beyond the largest.
TEST(DecimalNumber, GeneratedNumbersReadLikeTheCLibrary) {
    std::mt19937_64 random(15);
    char text[900];
    for (int i = 0; i < 24000; ++i) {
        std::string s;
        std::uint64_t bits = random();
        if (i % 36 == 0) {
            bits &= 0x800fffffffffffffULL;  // a subnormal double
        }
        switch (i % 6) {
            case 0: {
                double d = 0;
                std::memcpy(&d, &bits, sizeof d);
                std::snprintf(text, sizeof text, "%.*g", static_cast<int>(random() % 20 + 1), d);
                s = text;
                break;
            }
            case 1: {
                double d = 0;
                const std::uint64_t positive = bits & 0x7fefffffffffffffULL;
                std::memcpy(&d, &positive, sizeof d);
                const long double mid = (static_cast<long double>(d) +
                                         static_cast<long double>(std::nextafter(d, 2 * d + 1))) /
                                        2;
                std::snprintf(text, sizeof text, "%.780Lg", mid);
                s = std::string(text) + (random() % 2 == 0 ? "" : "1");
                break;
            }
            case 2: {
                const int digits = static_cast<int>(random() % 20 + 1);
                for (int k = 0; k < digits; ++k) {
                    s += static_cast<char>('0' + random() % 10);
                }
                s.insert(random() % static_cast<std::uint64_t>(digits + 1), ".");
                if (random() % 3 == 0) {
                    s += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
                }
                break;
            }
            default: {
                float f = 0;
                const auto positive = static_cast<std::uint32_t>(bits & 0x7f7fffffU);
                std::memcpy(&f, &positive, sizeof f);
                const double mid =
                    (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2 * f + 1))) /
                    2;
                std::snprintf(text, sizeof text, "%.770g", mid);
                s = text;
                break;
            }
        }
        ExpectSameAsLibrary(s);
        if (HasFailure()) {
            return;
        }
    }
}

}  // namespace
}  // namespace pb::test
