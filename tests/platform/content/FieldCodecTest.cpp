// Field codecs at the edges of their types: every integer width, enums and
// floats take what fits and refuse the rest at the field's place, leaving the
// field as it was.

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/content/ComponentRegistry.h"
#include "platform/content/FieldCodec.h"

namespace pb::test {
namespace {

// Feeds JSON text to the field codecs and checks both the resulting value and the error text. Load
// parses the text, runs the codec for the field's type at the place /x and returns the first
// error, or an empty string. ExpectRead and ExpectRefused wrap it for the two outcomes, and the
// tests choose values on and just past the limits of a type.
enum class Lane : std::int16_t { Left = -1, Middle = 0, Right = 1 };

// Reads `text` into `field`; the error as file: place: message, "" when none.
template <class F>
std::string Load(const std::string& text, F& field) {
    ComponentRegistry registry;
    // The file name given here and the path set below form the "f.json: /x: " that ExpectRefused
    // puts before its message.
    FieldContext ctx("f.json", registry);
    ctx.path = "/x";
    FieldCodec<F>::Load(nlohmann::json::parse(text), field, ctx);
    return ctx.errors().empty() ? "" : ctx.errors().front().ToString();
}

template <class F>
void ExpectRefused(const std::string& text, const std::string& message) {
    F field{};
    EXPECT_EQ(Load(text, field), "f.json: /x: " + message) << text;
    // The field started as F{}, so a refused -1 that was still stored as 255 would show here.
    EXPECT_EQ(field, F{}) << text << " changed the field";
}

template <class F>
void ExpectRead(const std::string& text, F wanted) {
    F field{};
    EXPECT_EQ(Load(text, field), "") << text;
    EXPECT_EQ(field, wanted) << text;
}

TEST(FieldCodec, IntegersOfEveryWidthTakeTheirWholeRangeAndNothingPast) {
    ExpectRead<std::uint8_t>("255", 255);
    ExpectRefused<std::uint8_t>("256", "the integer 256 is out of range (0 to 255)");
    ExpectRefused<std::uint8_t>("-1", "the integer -1 is out of range (0 to 255)");
    ExpectRead<std::int8_t>("-128", -128);
    ExpectRefused<std::int8_t>("-129", "the integer -129 is out of range (-128 to 127)");
    ExpectRead<int>("-2147483648", std::numeric_limits<int>::min());
    ExpectRead<std::int64_t>("-9223372036854775808", std::numeric_limits<std::int64_t>::min());
    ExpectRead<std::int64_t>("9223372036854775807", std::numeric_limits<std::int64_t>::max());
    // One past the signed maximum still parses, as an unsigned JSON number, so the range check has
    // to compare across signedness instead of converting first.
    ExpectRefused<std::int64_t>(
        "9223372036854775808",
        "the integer 9223372036854775808 is out of range (-9223372036854775808 to "
        "9223372036854775807)");
    ExpectRead<std::uint64_t>("18446744073709551615", std::numeric_limits<std::uint64_t>::max());
    // 1.0 is a whole value, but JSON parses it as a floating-point number, and the codec goes by
    // that kind.
    ExpectRefused<unsigned>("1.0", "expected an integer, got a number");
}

TEST(FieldCodec, EnumsReadAsTheirUnderlyingInteger) {
    ExpectRead<Lane>("-1", Lane::Left);
    ExpectRead<Lane>("1", Lane::Right);
    // The limits come from the int16_t beneath Lane, not from its enumerators.
    ExpectRefused<Lane>("40000", "the integer 40000 is out of range (-32768 to 32767)");
    ExpectRefused<Lane>("\"Left\"", "expected an integer, got the text \"Left\"");
}

TEST(FieldCodec, NumbersThatDoNotFitTheirFloatAreRefused) {
    ExpectRead<float>("3", 3.0f);
    ExpectRead<float>("-0.5", -0.5f);
    // The largest float is about 3.4e38, so 1e39 is refused here, while the same text reads well
    // as a double below.
    ExpectRefused<float>("1e39", "the number 1e+39 does not fit a float");
    ExpectRead<double>("1e39", 1e39);
    ExpectRefused<double>("true", "expected a number, got a boolean");
}

}  // namespace
}  // namespace pb::test
